/*
 * Checks the hash from the sample search to the digest: find_sample_span picks the first and last
 * 4-byte samples that hold a non-zero byte, and compute_korvastel_hash digests the bytes from one
 * through the other and reports where they start. Input that breaks a rule surfaces as a
 * FatalFailure, whose exact message failure_message brings back for comparison. The cases build
 * byte vectors and hand them over through InputBytes::copy_of. Expected digests are written out as
 * hex, so a change in the chosen span or in the hashing shows as a different string.
 */
#include "korvastel_hash/korvastel_hash.h"

#include <gtest/gtest.h>

#include <string>

#include "korvastel_hash/sample_search.h"
#include "main/fatal_failure.h"
#include "report/report.h"
#include "test_bytes.h"

namespace korvastel {
namespace {

using testing::bytes_of;
using testing::joined;
using testing::zeros;

std::string digest_hex_of(const std::vector<std::byte>& bytes) {
  return format_digest_hex(compute_korvastel_hash(InputBytes::copy_of(bytes)).digest);
}

// The failure's message, or "" when the call succeeds.
template <typename Call>
std::string failure_message(Call call) {
  // Only FatalFailure is turned into text; another exception escapes to GoogleTest, which fails
  // the test. No expected message in the table below is empty, so a call that wrongly succeeds
  // cannot pass.
  try {
    call();
  } catch (const FatalFailure& failure) {
    return failure.message();
  }
  return "";
}

// Positions count 4-byte samples, not bytes, and last_sample is inclusive: a lone non-zero sample
// has both fields equal.
struct SpanCase {
  const char* what;
  std::vector<std::byte> input;
  std::uint64_t first_sample;
  std::uint64_t last_sample;
};

TEST(SampleSpan, FindsFirstAndLastNonZeroSample) {
  // Worked row, the span inside long zero runs: 252 zero bytes put the first non-zero sample at
  // 252 / 4 = 63, and 4 + 60 bytes later the last one starts at byte 316, which is sample 79.
  const SpanCase cases[] = {
      {"non-zero sample after two zero samples", joined({zeros(8), bytes_of({1, 0, 0, 0})}), 2, 2},
      {"only the very last byte is set", joined({zeros(15), bytes_of({0x80})}), 3, 3},
      {"zero sample inside the span stays in it", bytes_of({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}), 0,
       2},
      {"byte 6 belongs to sample 1, not to a sample starting at 6",
       joined({zeros(6), bytes_of({9}), zeros(5)}), 1, 1},
      {"leading zero bytes of a non-zero sample belong to it", bytes_of({0, 0, 0, 1}), 0, 0},
      {"first and last samples both non-zero", bytes_of({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8}), 0,
       2},
      // Lengths around the 64-byte blocks the searches skip in one step.
      {"non-zero sample just past one zero block", joined({zeros(64), bytes_of({0, 0, 0, 1})}), 16,
       16},
      {"non-zero sample just before a zero block", joined({bytes_of({0, 0, 0, 1}), zeros(64)}), 0,
       0},
      {"span inside long zero runs",
       joined({zeros(252), bytes_of({1, 0, 0, 0}), zeros(60), bytes_of({0, 0, 0, 2}), zeros(132)}),
       63, 79},
      {"last sample of a block-sized input", joined({zeros(124), bytes_of({0, 7, 0, 0})}), 31, 31},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SampleSpan span = find_sample_span(InputBytes::copy_of(c.input));
    EXPECT_EQ(span.first_sample, c.first_sample);
    EXPECT_EQ(span.last_sample, c.last_sample);
  }
}

TEST(SampleSpan, EveryPositionOfEveryBlockIsSeen) {
  // A lone non-zero byte at each offset of a 256-byte input must be found by both searches.
  for (std::size_t offset = 0; offset < 256; ++offset) {
    std::vector<std::byte> input = zeros(256);
    // With one byte set, first and last must agree: offset 255 gives sample 63 from both searches.
    input[offset] = std::byte{0x01};
    const SampleSpan span = find_sample_span(InputBytes::copy_of(input));
    ASSERT_EQ(span.first_sample, offset / 4) << "offset " << offset;
    ASSERT_EQ(span.last_sample, offset / 4) << "offset " << offset;
  }
}

struct FailureCase {
  const char* what;
  std::vector<std::byte> input;
  std::string message;
};

TEST(SampleSpan, RejectsBadLengthBeforeSearchingAndInputsWithoutData) {
  const std::string no_data = "found no non-zero 4-byte sample in the input";
  // The length message gives the length rounded down to a multiple of 4, then the length itself:
  // 2353 bytes give 2352 != 2353. Empty input passes that rule, since 0 is a multiple of 4, and
  // fails for want of data.
  const FailureCase cases[] = {
      {"6 non-zero bytes", bytes_of({1, 2, 3, 4, 5, 6}),
       "the input length is not a multiple of 4: 4 != 6"},
      {"1 byte", bytes_of({7}), "the input length is not a multiple of 4: 0 != 1"},
      {"2353 bytes", zeros(2353), "the input length is not a multiple of 4: 2352 != 2353"},
      {"5 zero bytes fail the length rule, not as no data", zeros(5),
       "the input length is not a multiple of 4: 4 != 5"},
      {"empty input", {}, no_data},
      {"one zero sample", zeros(4), no_data},
      {"a sector of zeros", zeros(2352), no_data},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failure_message([&] { compute_korvastel_hash(InputBytes::copy_of(c.input)); }),
              c.message);
  }
}

TEST(KorvastelHash, DigestsExactlyTheSpanBetweenNonZeroSamples) {
  struct DigestCase {
    const char* what;
    std::vector<std::byte> input;
    std::string digest;
    std::uint64_t first_sample;
  };
  // Equal digests with different starts show that the zero samples in front are left out of the
  // hash yet counted: 2352 zero bytes move the start to 588. The four rows that set one byte of a
  // sample have four different digests, which they could not have if the span were trimmed to the
  // byte.
  const DigestCase cases[] = {
      {"span is the bytes 01 00 00 00", joined({zeros(8), bytes_of({1, 0, 0, 0})}),
       "3c585604e87f855973731fea83e21fab9392d2fc", 2},
      {"byte 0 of the sample set", joined({zeros(4), bytes_of({1, 0, 0, 0})}),
       "3c585604e87f855973731fea83e21fab9392d2fc", 1},
      {"byte 1 of the sample set", joined({zeros(4), bytes_of({0, 1, 0, 0})}),
       "3f096541a26b4800990ade37ff48bc9849b9d3cc", 1},
      {"byte 2 of the sample set", joined({zeros(4), bytes_of({0, 0, 1, 0})}),
       "a33f5b5fd6b1caddf4a4adee107a3cc91d2d14d2", 1},
      {"byte 3 of the sample set", joined({zeros(4), bytes_of({0, 0, 0, 1})}),
       "479e04f3d12d112b5c04c9ee67e4b1e6e201ea4e", 1},
      {"only the last byte set", joined({zeros(15), bytes_of({0x80})}),
       "8afb7bdf2b5bc89a7424318f693e337018b081b1", 3},
      {"inner zero sample is hashed", bytes_of({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}),
       "d72aeaec8b9e2f91a1a82d703c3012c9156f9db0", 0},
      {"byte 6 set: the sample at 4..7 is hashed", joined({zeros(6), bytes_of({1}), zeros(5)}),
       "a33f5b5fd6b1caddf4a4adee107a3cc91d2d14d2", 1},
      {"four bytes alone", bytes_of({1, 2, 3, 4}), "12dada1fff4d4787ade3333147202c3b443e376f", 0},
      {"same four bytes between sectors of zeros",
       joined({zeros(2352), bytes_of({1, 2, 3, 4}), zeros(2352)}),
       "12dada1fff4d4787ade3333147202c3b443e376f", 588},
      // Standard SHA-1 test message (56 bytes): non-zero at both ends, so hashed whole.
      {"whole input without zero ends",
       bytes_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1", 0},
  };
  for (const DigestCase& c : cases) {
    SCOPED_TRACE(c.what);
    const KorvastelResult result = compute_korvastel_hash(InputBytes::copy_of(c.input));
    EXPECT_EQ(format_digest_hex(result.digest), c.digest);
    EXPECT_EQ(result.first_sample, c.first_sample);
  }
}

// The length is a multiple of 4 and no byte is zero, so the span is the whole message and the
// published digest applies unchanged.
TEST(KorvastelHash, MillionByteMessageMatchesStandardAnswer) {
  // The standard's long test message, a million 'a' bytes, crosses many internal blocks.
  EXPECT_EQ(digest_hex_of(std::vector<std::byte>(1'000'000, std::byte{'a'})),
            "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

}  // namespace
}  // namespace korvastel
