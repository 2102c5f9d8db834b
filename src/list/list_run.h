#pragma once

#include <vector>

#include "platform/native_string.h"

namespace korvastel::list {

// Exit statuses: every image listed or matching; some image failed or did not match (or a list
// was incomplete); wrong use, or a list that cannot be read.
inline constexpr int ALL_WELL = 0;
inline constexpr int SOME_IMAGE_NOT_WELL = 1;
inline constexpr int WRONG_USE = 2;

// The whole run of korvastel-hash-list over its argument list, program name first: make or
// check. Returns the exit status.
int run_list(const std::vector<platform::NativeString>& arguments);

}  // namespace korvastel::list
