// What one read or write through a Windows handle gives back, whichever call made it: the raw
// file calls and the console's own.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace korvastel::platform {

// One transfer through a handle: `count` bytes moved, or why none were.
struct HandleTransfer {
  std::size_t count = 0;
  ErrorCode error = 0;  // 0 with count 0: the end of the input
};

}  // namespace korvastel::platform
