#pragma once

#include <vector>

#include "list/exit_status.h"
#include "platform/native_string.h"

namespace korvastel::list {

// The whole run of korvastel-hash-list over its argument list, program name first: make or
// check. Returns the exit status.
int run_list(const std::vector<platform::NativeString>& arguments);

}  // namespace korvastel::list
