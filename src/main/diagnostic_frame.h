#pragma once

#include <string>

#include "base/fatal_failure.h"

namespace korvastel {

// The text written to standard error for a failure: the thread, the message and the place on the
// first line, then a hint on showing the trace of calls, or the trace itself when `show_trace`.
std::string diagnostic_frame(const FatalFailure& failure, bool show_trace);

}  // namespace korvastel
