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

std::variant<std::wstring, ErrorCode> full_path_as_named(const std::wstring& path) {
  const PathLead lead = path_lead(path);
  // The system resolves the lead alone: the current folder, a drive's current folder, a root.
  auto base = full_path(lead.lead.empty() ? std::wstring(L".") : std::wstring(lead.lead));
  if (const auto* error = std::get_if<ErrorCode>(&base)) {
    return *error;
  }
  return joined_full_path(std::get<std::wstring>(base), lead.rest);
}

std::variant<std::wstring, ErrorCode> system_path_as_named(const std::wstring& path) {
  if (path.empty() || is_verbatim_path(path) || path.starts_with(L"\\\\.\\") ||
      path.starts_with(L"//./")) {
    return system_path(path);
  }
  auto full_path = full_path_as_named(path);
  if (const auto* error = std::get_if<ErrorCode>(&full_path)) {
    return *error;
  }
  return extended_length_path(std::get<std::wstring>(full_path));
}

}  // namespace korvastel::platform
