/*
 * Checks the hexadecimal text of byte sequences against a table of known answers. Each byte gives
 * two digits, high nibble first, so 0x0a is written "0a" and its zero is not lost. An empty
 * sequence gives empty text, and the longest row has 20 bytes, the length of a SHA-1 digest.
 */
#include "base/hex_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_bytes.h"

namespace korvastel {
namespace {

using testing::bytes_of;

TEST(LowercaseHex, WritesEveryByteAsTwoLowercaseDigits) {
  struct Case {
    const char* what;
    std::vector<std::byte> bytes;
    std::string text;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"leading zero byte keeps its two zeros", bytes_of({0x00, 0x01}), "0001"},
      {"0x0a gives 0 then a", bytes_of({0x0a}), "0a"},
      {"letters are lower case", bytes_of({0xab, 0xcd, 0xef}), "abcdef"},
      {"high nibble first, in the bytes' order",
       bytes_of({0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x0f, 0xed,
                 0xcb, 0xa9, 0x87, 0x65, 0x43, 0x21, 0xff, 0x80, 0x7f, 0x01}),
       "123456789abcdef00fedcba987654321ff807f01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lowercase_hex(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace korvastel
