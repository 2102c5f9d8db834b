// The trace of calls that a failure records and, when the user asks, shows. One source file per
// system implements it.
#pragma once

#include <string>
#include <vector>

namespace korvastel::platform {

// Return addresses of the current call stack, innermost first.
std::vector<void*> capture_call_trace();

// One human-readable line per frame, function names where they can be found.
std::vector<std::string> describe_call_trace(const std::vector<void*>& frames);

}  // namespace korvastel::platform
