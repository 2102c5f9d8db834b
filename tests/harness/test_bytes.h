// Helpers for building test inputs byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace korvastel::testing {

// Keeps the low eight bits of each value, so 0x1ff becomes 0xff.
inline std::vector<std::byte> bytes_of(std::initializer_list<unsigned> values) {
  std::vector<std::byte> bytes;
  for (const unsigned value : values) {
    bytes.push_back(static_cast<std::byte>(value));
  }
  return bytes;
}

// The view's length decides the size, so null bytes within it are kept; a plain literal, however,
// becomes a view that ends before its first null.
inline std::vector<std::byte> bytes_of(std::string_view text) {
  const auto* first = reinterpret_cast<const std::byte*>(text.data());
  return {first, first + text.size()};
}

inline std::vector<std::byte> zeros(std::size_t count) {
  // The count constructor value-initialises the elements, which makes them zero.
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

}  // namespace korvastel::testing
