#include <windows.h>

#include "platform/file_facts.h"
#include "platform/system_path_windows.h"

namespace korvastel::platform {

bool names_a_stream(const NativeString& path) {
  // Windows has no /dev/stdin, and opening a named pipe to look at it would take the place of
  // the program waiting at its other end: lists come from files, or from "-".
  (void)path;
  return false;
}

std::optional<std::uint64_t> file_size(const NativeString& path) {
  auto resolved = system_path(path);
  if (!std::holds_alternative<std::wstring>(resolved)) {
    return std::nullopt;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(std::get<std::wstring>(resolved).c_str(), GetFileExInfoStandard,
                            &data)) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<NativeString> absolute_path(const NativeString& path) {
  auto resolved = full_path(path);
  if (!std::holds_alternative<std::wstring>(resolved)) {
    return std::nullopt;
  }
  return std::get<std::wstring>(resolved);
}

}  // namespace korvastel::platform
