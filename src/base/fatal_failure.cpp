#include "base/fatal_failure.h"

#include "platform/call_trace.h"

namespace korvastel {

// The trace is taken every time: a run fails at most once, and only here are the calls that
// led to the failure still on the stack.
FatalFailure::FatalFailure(std::string message, SourcePlace place)
    : message_(std::move(message)), place_(place), call_trace_(platform::capture_call_trace()) {}

}  // namespace korvastel
