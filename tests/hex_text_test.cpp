/*
 * Compares the whole text lowercase_hex returns for 20-byte digests, which digest_of builds from a
 * few leading bytes, with 40 digits written out by hand.
 */
#include "base/hex_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "korvastel_hash/sha1.h"

namespace korvastel {
namespace {

Sha1Digest digest_of(std::initializer_list<unsigned> leading_bytes) {
  // Value-initialised, so bytes that are not listed stay zero: {0x0a} gives 0a followed by 38 zero
  // digits.
  Sha1Digest digest{};
  std::size_t i = 0;
  for (const unsigned value : leading_bytes) {
    digest.at(i++) = static_cast<std::byte>(value);
  }
  return digest;
}

TEST(LowercaseHex, WritesEveryByteAsTwoLowercaseDigits) {
  struct Case {
    const char* what;
    Sha1Digest digest;
    std::string text;
  };
  // The rows cover both digit ranges, zero padding and nibble order: 0x0f must give 0f, and 0xf0
  // must give f0.
  const Case cases[] = {
      {"leading zero byte keeps its two zeros", digest_of({0x00, 0x01}),
       "0001000000000000000000000000000000000000"},
      {"0x0a gives 0 then a", digest_of({0x0a}), "0a00000000000000000000000000000000000000"},
      {"letters are lower case", digest_of({0xab, 0xcd, 0xef}),
       "abcdef0000000000000000000000000000000000"},
      {"high nibble first, in digest order",
       digest_of({0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x0f, 0xed,
                  0xcb, 0xa9, 0x87, 0x65, 0x43, 0x21, 0xff, 0x80, 0x7f, 0x01}),
       "123456789abcdef00fedcba987654321ff807f01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lowercase_hex(c.digest), c.text);
  }
}

}  // namespace
}  // namespace korvastel
