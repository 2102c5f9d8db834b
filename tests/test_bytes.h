// Helpers for building test inputs byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvastel::testing {

// Each value keeps only its low eight bits, so 0x1FF would be stored as 0xFF without an error.
inline std::vector<std::byte> bytes_of(std::initializer_list<unsigned> values) {
  std::vector<std::byte> bytes;
  for (const unsigned value : values) {
    bytes.push_back(static_cast<std::byte>(value));
  }
  return bytes;
}

// The view's size sets the length, so a NUL inside a sized view is kept, while a plain literal
// ends before its first NUL.
inline std::vector<std::byte> bytes_of(std::string_view text) {
  const auto* first = reinterpret_cast<const std::byte*>(text.data());
  return {first, first + text.size()};
}

// The vector value-initialises its elements, so each byte is 0 and a count of zero gives an empty
// vector.
inline std::vector<std::byte> zeros(std::size_t count) {
  return std::vector<std::byte>(count);
}

// Concatenates pieces in order.
inline std::vector<std::byte> joined(std::initializer_list<std::vector<std::byte>> pieces) {
  std::vector<std::byte> all;
  for (const auto& piece : pieces) {
    all.insert(all.end(), piece.begin(), piece.end());
  }
  return all;
}

// Lowercase hexadecimal, two digits a byte.
inline std::string hex_of(std::span<const std::byte> bytes) {
  static constexpr std::string_view DIGITS = "0123456789abcdef";
  std::string text;
  for (const std::byte byte : bytes) {
    // The high half goes first, and a small byte keeps its leading zero: 0xA5 gives "a5", 0x07
    // gives "07".
    text += DIGITS[std::to_integer<unsigned>(byte) >> 4U];
    text += DIGITS[std::to_integer<unsigned>(byte) & 0x0FU];
  }
  return text;
}

}  // namespace korvastel::testing
