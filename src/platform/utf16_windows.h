// Conversions between the tool's UTF-8 and the UTF-16 of the system's calls, made by the system.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/error_text.h"

namespace korvastel::platform {

// Appends the UTF-8 form of `units` to `out`. Returns false, leaving `out` as it was, when
// `units` is not valid UTF-16 (a surrogate without its partner).
bool append_utf8(std::wstring_view units, std::string& out);

// The UTF-16 form of `utf8`, written into `storage`, which one unit per byte always fits.
// Allocates nothing, so that it serves where the heap has run out.
struct Utf16Text {
  std::wstring_view units;
  ErrorCode error = 0;  // why `utf8` could not be converted (it is not valid UTF-8)
};
Utf16Text utf16_of(std::string_view utf8, std::span<wchar_t> storage);

}  // namespace korvastel::platform
