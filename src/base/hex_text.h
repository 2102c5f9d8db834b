#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace korvastel {

// Two lowercase hexadecimal digits a byte, high nibble first, in the bytes' order: the digest's
// form in the report and in a list. Inline, as the report and the list lines both write it.
inline std::string lowercase_hex(std::span<const std::byte> bytes) {
  static constexpr std::string_view DIGITS = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const std::byte byte : bytes) {
    const auto value = std::to_integer<unsigned>(byte);
    text += DIGITS[value >> 4U];
    text += DIGITS[value & 0x0FU];
  }
  return text;
}

}  // namespace korvastel
