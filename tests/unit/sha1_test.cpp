#include "korvastel_hash/sha1.h"

#include <gtest/gtest.h>

#include <string>

#include "base/hex_text.h"
#include "test_bytes.h"

namespace korvastel {
namespace {

using testing::bytes_of;

// The standard's answers, whole and in pieces: one byte at a time, and two pieces split at
// every offset, so that the backend's own buffering of partial blocks is crossed everywhere.
TEST(Sha1, GivesTheStandardAnswersHoweverTheMessageIsCut) {
  struct Case {
    const char* what;
    std::string message;
    std::string digest;
  };
  const Case cases[] = {
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"56 bytes, the padding spills into a second block",
       "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"a million 'a'", std::string(1'000'000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::byte> message = bytes_of(c.message);
    const std::span<const std::byte> bytes(message);
    Sha1 whole;
    whole.update(bytes);
    EXPECT_EQ(lowercase_hex(std::move(whole).finish()), c.digest);

    Sha1 byte_by_byte;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      byte_by_byte.update(bytes.subspan(i, 1));
    }
    EXPECT_EQ(lowercase_hex(std::move(byte_by_byte).finish()), c.digest);

    if (bytes.size() > 200) {
      continue;  // every offset of the short messages covers every position within a block
    }
    for (std::size_t offset = 0; offset <= bytes.size(); ++offset) {
      Sha1 split;
      split.update(bytes.first(offset));
      split.update(bytes.subspan(offset));
      EXPECT_EQ(lowercase_hex(std::move(split).finish()), c.digest) << "split at " << offset;
    }
  }
}

}  // namespace
}  // namespace korvastel
