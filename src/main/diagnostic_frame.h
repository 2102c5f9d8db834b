#pragma once

#include <string>

#include "main/fatal_failure.h"

namespace korvastel {

// The text written to standard error for a failure: the thread, the message and the place on the
// first line, then a hint on showing the trace of calls, or the trace itself when it was asked for.
std::string diagnostic_frame(const FatalFailure& failure);

}  // namespace korvastel
