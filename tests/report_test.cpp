/*
 * Pins the report's text character by character: the digest in hex, the line that carries it, and
 * the line giving the start offset. Digests are built from a few leading bytes, and each result is
 * compared with a literal, so any change in wording, sign, padding or line ending fails here.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <string>

namespace korvastel {
namespace {

// Bytes not listed stay zero, so {0xab, 0x0a} becomes ab0a followed by 36 zeros in hex. More bytes
// than the digest holds make at() throw.
Sha1Digest digest_of(std::initializer_list<unsigned> leading_bytes) {
  Sha1Digest digest{};
  std::size_t i = 0;
  for (const unsigned value : leading_bytes) {
    digest.at(i++) = static_cast<std::byte>(value);
  }
  return digest;
}

TEST(DigestText, WritesEveryByteAsTwoLowercaseDigits) {
  struct Case {
    const char* what;
    Sha1Digest digest;
    std::string text;
  };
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
    EXPECT_EQ(format_digest_hex(c.digest), c.text);
  }
}

TEST(DigestLine, Is65BytesWithASingleLineFeed) {
  const KorvastelResult result{digest_of({0xab, 0x0a}), 0};
  const std::string line = digest_line(result);
  EXPECT_EQ(line, "Korvastel Hash (SHA-1): ab0a000000000000000000000000000000000000\n");
  // 24 characters of label, 40 hex digits and one line feed.
  EXPECT_EQ(line.size(), 65U);
}

// The second number is the first minus 26548200, so it has to be computed as a signed value: 1
// gives -26548199. Zero carries a plus sign in either place, and the cases on both sides of
// 26548200 fix where the sign turns.
TEST(StartOffsetLine, SignsBothNumbersAndPadsNeither) {
  struct Case {
    std::uint64_t first_sample;
    std::string line;
  };
  const Case cases[] = {
      {0, "non-zero data start: +0 (-26548200 assuming .scram)\n"},
      {1, "non-zero data start: +1 (-26548199 assuming .scram)\n"},
      {10, "non-zero data start: +10 (-26548190 assuming .scram)\n"},
      {26548199, "non-zero data start: +26548199 (-1 assuming .scram)\n"},
      {26548200, "non-zero data start: +26548200 (+0 assuming .scram)\n"},
      {26548201, "non-zero data start: +26548201 (+1 assuming .scram)\n"},
      // The largest index an input held in memory can have.
      {(std::uint64_t{1} << 61) - 1,
       "non-zero data start: +2305843009213693951 (+2305843009187145751 assuming .scram)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_sample);
    EXPECT_EQ(start_offset_line(KorvastelResult{{}, c.first_sample}), c.line);
  }
}

}  // namespace
}  // namespace korvastel
