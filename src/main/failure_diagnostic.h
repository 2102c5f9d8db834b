#pragma once

#include <string>
#include <string_view>

#include "base/fatal_failure.h"

namespace korvastel {

// The environment setting that asks for the trace of calls at a failure.
inline constexpr std::string_view TRACE_SETTING = "KORVASTEL_HASH_TRACE";

// Whether the setting is there and neither empty nor "0".
bool trace_requested();

// The text written to standard error for a failure: the thread, the message and the place on the
// first line, then a hint on showing the trace of calls, or the trace itself when `show_trace`.
std::string failure_diagnostic(const FatalFailure& failure, bool show_trace);

}  // namespace korvastel
