#include "platform/system_path_windows.h"

#include <windows.h>

#include "platform/extended_length_path.h"

namespace korvastel::platform {

std::variant<std::wstring, ErrorCode> full_path(const std::wstring& path) {
  std::wstring resolved_path;
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);  // terminator included
  for (;;) {
    if (size == 0) {
      return static_cast<ErrorCode>(GetLastError());
    }
    resolved_path.assign(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, resolved_path.data(), nullptr);
    if (length == 0) {
      return static_cast<ErrorCode>(GetLastError());
    }
    if (length < size) {
      resolved_path.resize(length);
      return resolved_path;
    }
    size = length;  // the current folder changed in between and the answer grew
  }
}

std::variant<std::wstring, ErrorCode> system_path(const std::wstring& path) {
  // The system resolves an empty path to nothing without saying why; opening it gives the
  // error that it names no file.
  if (path.empty() || is_verbatim_path(path)) {
    return path;
  }
  auto resolved = full_path(path);
  if (const auto* error = std::get_if<ErrorCode>(&resolved)) {
    return *error;
  }
  return extended_length_path(std::get<std::wstring>(resolved));
}

}  // namespace korvastel::platform
