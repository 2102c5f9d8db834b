#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace korvastel {

// Two lowercase hexadecimal digits a byte, high nibble first, in the bytes' order. Inline and
// free of the layers' libraries, so that the tests' own reference digests are written the same
// way.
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
