#include "main/input_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace korvastel {
namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = KiB * KiB;

std::byte pattern_byte(std::uint64_t offset) {
  return static_cast<std::byte>((offset * 7 + offset / 4093) & 0xFF);
}

// Compares in one pass and reports only the first difference, however large the input.
void expect_pattern(std::span<const std::byte> bytes, std::uint64_t expected_size) {
  ASSERT_EQ(bytes.size(), expected_size);
  for (std::uint64_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], pattern_byte(i)) << "offset " << i;
  }
}

// Input memory changes kind with its size (heap blocks for small inputs, mappings of their own
// for large ones) and grows in place or by moving; the bytes must survive every such step.
TEST(InputBytes, KeepsEveryByteWhileGrowingAcrossEveryKindOfMemory) {
  struct Case {
    const char* what;
    std::uint64_t reserved;  // reserved up front, as a file's size reserves
    std::uint64_t chunk;     // appended piece by piece after that, as reads past the end do
    std::uint64_t total;
  };
  const Case cases[] = {
      {"a pipe: grows from nothing through heap blocks into ever larger mappings", 0, 64 * KiB,
       9 * MiB + 4},
      {"a file of known size filled exactly", 5 * MiB + 4, 0, 5 * MiB + 4},
      {"a file that grew while it was read, from a mapping", 3 * MiB, 64 * KiB, 7 * MiB},
      {"a file that grew while it was read, from a heap block into a mapping", MiB, 100'000,
       4 * MiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputBytes input;
    input.reserve(c.reserved);
    const std::span<std::byte> room = input.unused_capacity();
    ASSERT_EQ(room.size(), c.reserved);
    for (std::uint64_t i = 0; i < room.size(); ++i) {
      room[i] = pattern_byte(i);
    }
    input.commit(room.size());
    std::vector<std::byte> chunk;
    while (input.size() < c.total) {
      chunk.resize(std::min(c.chunk, c.total - input.size()));
      for (std::uint64_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = pattern_byte(input.size() + i);
      }
      input.append(chunk);
    }
    // The block moves with its owner.
    const InputBytes moved = std::move(input);
    expect_pattern(moved.bytes(), c.total);
  }
}

}  // namespace
}  // namespace korvastel
