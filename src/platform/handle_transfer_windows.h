// One read or write through a Windows handle, and what it gives back, whichever call made it:
// the raw file calls here, the console's own in console_windows.h.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

#include "platform/error_text.h"

namespace korvastel::platform {

// One transfer through a handle: `count` bytes moved, or why none were.
struct HandleTransfer {
  std::size_t count = 0;
  ErrorCode error = 0;  // 0 with count 0: the end of the input
};

// One read through the native file call, which reports the end of a file and a closed pipe as
// statuses of their own: both, and a handle the process never had, read as the end.
HandleTransfer read_raw(HANDLE handle, std::span<std::byte> buffer);

// One write through the native file call.
HandleTransfer write_raw(HANDLE handle, std::span<const std::byte> bytes);

}  // namespace korvastel::platform
