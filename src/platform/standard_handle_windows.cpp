/*
 * Folds both ways GetStdHandle yields no handle into a null handle with an error.
 */
#include "platform/standard_handle_windows.h"

namespace korvastel::platform {

StandardHandle standard_handle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  // Null sets no last error, so the code is supplied here.
  if (handle == nullptr) {
    return {nullptr, ERROR_INVALID_HANDLE};
  }
  if (handle == INVALID_HANDLE_VALUE) {
    return {nullptr, static_cast<ErrorCode>(GetLastError())};
  }
  return {handle, 0};
}

}  // namespace korvastel::platform
