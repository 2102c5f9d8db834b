// The read size the read loop takes: the rule over the level 2 cache, its bounds, its fallback
// and the build's fixed size.
#include "input/read_size.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvastel {
namespace {

constexpr std::size_t MIB = 1024 * KIB;

TEST(ReadSize, IsAnEighthOfTheLevel2CacheAsAPowerOfTwoWithinItsBounds) {
  struct Case {
    std::optional<std::size_t> level2;
    std::size_t expected;
  };
  const Case cases[] = {
      {512 * KIB, 64 * KIB},     // the processor whose 256 KiB reads ran 45% slower
      {1 * MIB, 128 * KIB},      // this project's usual machine
      {2 * MIB, 256 * KIB},      // the largest size, reached exactly
      {2 * MIB - 1, 128 * KIB},  // a byte short of it: rounded down, never up
      {1280 * KIB, 128 * KIB},   // a cache that is not a power of two: 160 KiB rounded down
      {32 * MIB, 256 * KIB},     // a large cache stays at the largest size
      {256 * KIB, 32 * KIB},     // the smallest size, reached exactly
      {128 * KIB, 32 * KIB},     // a small cache stays at the smallest size
      {1, 32 * KIB},             // a figure of nonsense still gives a size within the bounds
      {std::nullopt, 64 * KIB},  // the system does not say: the measured fallback
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level2 ? std::to_string(*c.level2) + " bytes of L2" : "no L2 figure");
    EXPECT_EQ(read_size(0, c.level2), c.expected);
  }
  EXPECT_EQ(FALLBACK_READ_SIZE, 64 * KIB);
}

TEST(ReadSize, AFixedSizeWinsOverTheCache) {
  // Any whole number of KiB, inside the rule's bounds or beyond them, with a cache or without.
  EXPECT_EQ(read_size(1024, 512 * KIB), 1024 * KIB);
  EXPECT_EQ(read_size(4, 1 * MIB), 4 * KIB);
  EXPECT_EQ(read_size(128, std::nullopt), 128 * KIB);
  EXPECT_EQ(read_size(1, std::nullopt), 1 * KIB);
}

}  // namespace
}  // namespace korvastel
