/*
 * Pins the exact text of the digest line and the start offset line by comparing whole strings
 * built from hand-made results, so a changed space, sign or line feed fails.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <string>

namespace korvastel {
namespace {

// Bytes not given stay zero, so {0xab, 0x0a} prints as ab0a and 36 zeros; 0x0a shows that a
// leading zero digit is kept.
Sha1Digest digest_of(std::initializer_list<unsigned> leading_bytes) {
  Sha1Digest digest{};
  std::size_t i = 0;
  for (const unsigned value : leading_bytes) {
    digest.at(i++) = static_cast<std::byte>(value);
  }
  return digest;
}

TEST(DigestLine, Is65BytesWithASingleLineFeed) {
  const KorvastelResult result{digest_of({0xab, 0x0a}), 0};
  const std::string line = digest_line(result);
  EXPECT_EQ(line, "Korvastel Hash (SHA-1): ab0a000000000000000000000000000000000000\n");
  // 24 characters of label, 40 hex digits and the line feed.
  EXPECT_EQ(line.size(), 65U);
}

TEST(StartOffsetLine, SignsBothNumbersAndPadsNeither) {
  struct Case {
    std::uint64_t first_sample;
    std::string line;
  };
  // The second number is the first minus 26548200, so it changes sign within the table; zero takes
  // a plus.
  const Case cases[] = {
      {0, "non-zero data start: +0 (-26548200 assuming .scram)\n"},
      {1, "non-zero data start: +1 (-26548199 assuming .scram)\n"},
      {10, "non-zero data start: +10 (-26548190 assuming .scram)\n"},
      {26548199, "non-zero data start: +26548199 (-1 assuming .scram)\n"},
      {26548200, "non-zero data start: +26548200 (+0 assuming .scram)\n"},
      {26548201, "non-zero data start: +26548201 (+1 assuming .scram)\n"},
      // The largest index of a sample in an input whose length fits 64 bits.
      {(std::uint64_t{1} << 62) - 2,
       "non-zero data start: +4611686018427387902 (+4611686018400839702 assuming .scram)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_sample);
    EXPECT_EQ(start_offset_line(KorvastelResult{{}, c.first_sample}), c.line);
  }
}

}  // namespace
}  // namespace korvastel
