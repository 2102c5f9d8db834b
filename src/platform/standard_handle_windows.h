// The standard handles on Windows, asked for afresh at every use: the process may have none, and
// the console may hand out new ones.
#pragma once

#include <windows.h>

#include "platform/error_text.h"

namespace korvastel::platform {

// A standard handle as the system has it now: null when the process has none.
struct StandardHandle {
  HANDLE handle = nullptr;
  ErrorCode error = 0;  // why there is no handle
};
// `which` is STD_INPUT_HANDLE, STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
StandardHandle standard_handle(DWORD which);

}  // namespace korvastel::platform
