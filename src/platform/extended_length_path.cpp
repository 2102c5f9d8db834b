#include "platform/extended_length_path.h"

namespace korvastel::platform {

namespace {
constexpr std::wstring_view VERBATIM_PREFIX = L"\\\\?\\";
constexpr std::wstring_view NT_NAMESPACE_PREFIX = L"\\??\\";
constexpr std::wstring_view VERBATIM_NETWORK_PREFIX = L"\\\\?\\UNC\\";
constexpr std::wstring_view DEVICE_PREFIX = L"\\\\.\\";
constexpr std::wstring_view NETWORK_PREFIX = L"\\\\";
}  // namespace

bool is_verbatim_path(std::wstring_view path) {
  return path.starts_with(VERBATIM_PREFIX) || path.starts_with(NT_NAMESPACE_PREFIX);
}

std::wstring extended_length_path(std::wstring_view full_path) {
  if (is_verbatim_path(full_path) || full_path.starts_with(DEVICE_PREFIX)) {
    return std::wstring(full_path);
  }
  if (full_path.starts_with(NETWORK_PREFIX)) {
    return std::wstring(VERBATIM_NETWORK_PREFIX) +
           std::wstring(full_path.substr(NETWORK_PREFIX.size()));
  }
  return std::wstring(VERBATIM_PREFIX) + std::wstring(full_path);
}

}  // namespace korvastel::platform
