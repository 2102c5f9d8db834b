/*
 * Both conversions use the strict flags, so malformed text is an error instead of being replaced
 * by substitute characters.
 */
#include "platform/utf16_windows.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace korvastel::platform {

bool append_utf8(std::wstring_view units, std::string& out) {
  // The call rejects a length of zero, which would make empty text look invalid.
  if (units.empty()) {
    return true;
  }
  // The console and the system's texts come in pieces far below the call's int lengths.
  const int unit_count = static_cast<int>(units.size());
  // This call only measures and validates, so a failure returns before `out` is touched.
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, units.data(), unit_count,
                                         nullptr, 0, nullptr, nullptr);
  if (length == 0) {
    return false;
  }
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(length));
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, units.data(), unit_count, out.data() + start,
                      length, nullptr, nullptr);
  return true;
}

Utf16Text utf16_of(std::string_view utf8, std::span<wchar_t> storage) {
  if (utf8.empty()) {
    return {};
  }
  const int units = MultiByteToWideChar(
      CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), storage.data(),
      static_cast<int>(std::min<std::size_t>(storage.size(), std::numeric_limits<int>::max())));
  // Zero also comes back when `storage` is too small, with its own error code.
  if (units == 0) {
    return {{}, static_cast<ErrorCode>(GetLastError())};
  }
  // The view points into `storage` and is good only while that lives unchanged.
  return {std::wstring_view(storage.data(), static_cast<std::size_t>(units)), 0};
}

}  // namespace korvastel::platform
