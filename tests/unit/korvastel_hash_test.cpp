#include "korvastel_hash/korvastel_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/fatal_failure.h"
#include "base/hex_text.h"
#include "test_bytes.h"

namespace korvastel {
namespace {

using testing::bytes_of;
using testing::joined;
using testing::zeros;

using Bytes = std::vector<std::byte>;

// One way of cutting an input into the pieces a read loop might hand over.
struct Chunking {
  std::string what;
  std::function<void(std::span<const std::byte>, KorvastelHasher&)> feed;
};

Chunking pieces_of(std::size_t size) {
  return {"pieces of " + std::to_string(size), [size](auto input, KorvastelHasher& hasher) {
            for (std::size_t at = 0; at < input.size(); at += size) {
              hasher.feed(input.subspan(at, std::min(size, input.size() - at)));
            }
          }};
}

Chunking split_at(std::size_t offset) {
  return {"split at " + std::to_string(offset), [offset](auto input, KorvastelHasher& hasher) {
            hasher.feed(input.first(offset));
            hasher.feed({});  // an empty read between two pieces changes nothing
            hasher.feed(input.subspan(offset));
          }};
}

// One piece; one byte at a time; pieces that put sample and 64-byte block boundaries inside a
// piece and pieces that end inside samples; and two pieces split at every offset (at a stride
// for long inputs, keeping every offset near either end).
std::vector<Chunking> chunkings_of(std::size_t length) {
  std::vector<Chunking> chunkings{
      {"one piece", [](auto input, KorvastelHasher& hasher) { hasher.feed(input); }}};
  for (const std::size_t size : {1U, 3U, 5U, 63U, 64U, 65U, 4099U}) {
    chunkings.push_back(pieces_of(size));
  }
  const std::size_t stride = length <= 4096 ? 1 : 997;
  for (std::size_t offset = 0; offset <= length; ++offset) {
    if (offset < 130 || length - offset < 130 || offset % stride == 0) {
      chunkings.push_back(split_at(offset));
    }
  }
  return chunkings;
}

KorvastelResult hash_in_one_piece(std::span<const std::byte> input) {
  KorvastelHasher hasher;
  hasher.feed(input);
  return std::move(hasher).finish();
}

Sha1Digest sha1_of(std::span<const std::byte> bytes) {
  Sha1 sha1;
  sha1.update(bytes);
  return std::move(sha1).finish();
}

// The failure's message, or "" when the call succeeds.
std::string failure_message(const std::function<void()>& call) {
  try {
    call();
  } catch (const FatalFailure& failure) {
    return failure.message();
  }
  return "";
}

struct HashCase {
  const char* what;
  Bytes input;
  std::uint64_t first_sample;
  std::uint64_t last_sample;
  std::string digest;  // a known answer, where one is given; always SHA-1 of the span's bytes
};

TEST(KorvastelHash, DigestsExactlyTheSpanBetweenNonZeroSamplesHoweverTheInputIsCut) {
  const HashCase cases[] = {
      {"span is the bytes 01 00 00 00", joined({zeros(8), bytes_of({1, 0, 0, 0})}), 2, 2,
       "3c585604e87f855973731fea83e21fab9392d2fc"},
      {"byte 0 of the sample set", joined({zeros(4), bytes_of({1, 0, 0, 0})}), 1, 1,
       "3c585604e87f855973731fea83e21fab9392d2fc"},
      {"byte 1 of the sample set", joined({zeros(4), bytes_of({0, 1, 0, 0})}), 1, 1,
       "3f096541a26b4800990ade37ff48bc9849b9d3cc"},
      {"byte 2 of the sample set", joined({zeros(4), bytes_of({0, 0, 1, 0})}), 1, 1,
       "a33f5b5fd6b1caddf4a4adee107a3cc91d2d14d2"},
      {"byte 3 of the sample set", joined({zeros(4), bytes_of({0, 0, 0, 1})}), 1, 1,
       "479e04f3d12d112b5c04c9ee67e4b1e6e201ea4e"},
      {"only the very last byte is set", joined({zeros(15), bytes_of({0x80})}), 3, 3,
       "8afb7bdf2b5bc89a7424318f693e337018b081b1"},
      {"a zero sample inside the span is hashed", bytes_of({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}), 0,
       2, "d72aeaec8b9e2f91a1a82d703c3012c9156f9db0"},
      {"byte 6 belongs to sample 1: the bytes 4 to 7 are hashed",
       joined({zeros(6), bytes_of({1}), zeros(5)}), 1, 1,
       "a33f5b5fd6b1caddf4a4adee107a3cc91d2d14d2"},
      {"leading zero bytes of a non-zero sample belong to it", bytes_of({0, 0, 0, 1}), 0, 0,
       "479e04f3d12d112b5c04c9ee67e4b1e6e201ea4e"},
      {"four bytes alone", bytes_of({1, 2, 3, 4}), 0, 0,
       "12dada1fff4d4787ade3333147202c3b443e376f"},
      {"the same four bytes between sectors of zeros",
       joined({zeros(2352), bytes_of({1, 2, 3, 4}), zeros(2352)}), 588, 588,
       "12dada1fff4d4787ade3333147202c3b443e376f"},
      {"first and last samples both non-zero", bytes_of({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8}), 0, 2,
       ""},
      // The standard's 56-byte test message: non-zero at both ends, so hashed whole.
      {"whole input without zero ends",
       bytes_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), 0, 13,
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      // The standard's long test message crosses many internal blocks.
      {"a million 'a' bytes", Bytes(1'000'000, std::byte{'a'}), 0, 249'999,
       "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // Lengths around the 64-byte blocks the searches skip in one step.
      {"non-zero sample just past one zero block", joined({zeros(64), bytes_of({0, 0, 0, 1})}), 16,
       16, ""},
      {"non-zero sample just before a zero block", joined({bytes_of({0, 0, 0, 1}), zeros(64)}), 0,
       0, ""},
      {"span inside long zero runs",
       joined({zeros(252), bytes_of({1, 0, 0, 0}), zeros(60), bytes_of({0, 0, 0, 2}), zeros(132)}),
       63, 79, ""},
      {"last sample of a block-sized input", joined({zeros(124), bytes_of({0, 7, 0, 0})}), 31, 31,
       ""},
      // Zero runs that outlast many pieces: leading ones never reach the digest, inner ones do
      // once the data after them arrives, trailing ones never do.
      {"leading zeros over many pieces", joined({zeros(10'000), bytes_of({1, 2, 3, 4})}), 2500,
       2500, "12dada1fff4d4787ade3333147202c3b443e376f"},
      {"an inner zero run longer than any piece, then data",
       joined({bytes_of({1, 2, 3, 4}), zeros(40'000), bytes_of({5, 6, 7, 8})}), 0, 10'001, ""},
      {"trailing zeros over many pieces", joined({bytes_of({1, 2, 3, 4}), zeros(10'000)}), 0, 0,
       "12dada1fff4d4787ade3333147202c3b443e376f"},
  };
  for (const HashCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::span<const std::byte> input(c.input);
    // The cases are small: their sample numbers fit a 32-bit system's sizes too.
    const Sha1Digest span_digest = sha1_of(input.subspan(
        static_cast<std::size_t>(c.first_sample * SAMPLE_SIZE),
        static_cast<std::size_t>((c.last_sample - c.first_sample + 1) * SAMPLE_SIZE)));
    if (!c.digest.empty()) {
      ASSERT_EQ(lowercase_hex(span_digest), c.digest);
    }
    for (const Chunking& chunking : chunkings_of(input.size())) {
      SCOPED_TRACE(chunking.what);
      KorvastelHasher hasher;
      chunking.feed(input, hasher);
      const KorvastelResult result = std::move(hasher).finish();
      ASSERT_EQ(result.first_sample, c.first_sample);
      ASSERT_EQ(result.digest, span_digest);
    }
  }
}

TEST(KorvastelHash, EveryPositionOfEveryBlockIsSeen) {
  // A lone non-zero byte at each offset of a 256-byte input is the whole span.
  for (std::size_t offset = 0; offset < 256; ++offset) {
    Bytes input = zeros(256);
    input[offset] = std::byte{0x01};
    const KorvastelResult result = hash_in_one_piece(input);
    ASSERT_EQ(result.first_sample, offset / 4) << "offset " << offset;
    ASSERT_EQ(result.digest, sha1_of(std::span(input).subspan(offset / 4 * 4, 4)))
        << "offset " << offset;
  }
}

TEST(KorvastelHash, RejectsBadLengthBeforeLookingForDataAndInputsWithoutData) {
  const std::string no_data = "found no non-zero 4-byte sample in the input";
  struct FailureCase {
    const char* what;
    Bytes input;
    std::string message;
  };
  const FailureCase cases[] = {
      {"6 non-zero bytes", bytes_of({1, 2, 3, 4, 5, 6}),
       "the input length is not a multiple of 4: 4 != 6"},
      {"1 byte", bytes_of({7}), "the input length is not a multiple of 4: 0 != 1"},
      {"2353 bytes", zeros(2353), "the input length is not a multiple of 4: 2352 != 2353"},
      {"5 zero bytes fail the length rule, not as no data", zeros(5),
       "the input length is not a multiple of 4: 4 != 5"},
      {"data, then a sample cut short", joined({bytes_of({1, 2, 3, 4}), zeros(4099)}),
       "the input length is not a multiple of 4: 4100 != 4103"},
      {"empty input", {}, no_data},
      {"one zero sample", zeros(4), no_data},
      {"a sector of zeros", zeros(2352), no_data},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Chunking& chunking : chunkings_of(c.input.size())) {
      SCOPED_TRACE(chunking.what);
      EXPECT_EQ(failure_message([&] {
                  KorvastelHasher hasher;
                  chunking.feed(c.input, hasher);
                  std::move(hasher).finish();
                }),
                c.message);
    }
  }
}

// Feeds `count` zero bytes as a read loop would, from one buffer of zeros, so that a lead-in of
// gigabytes costs only the hasher's scan of it.
void feed_zeros(KorvastelHasher& hasher, std::uint64_t count) {
  static const Bytes buffer = zeros(std::size_t{16} << 20);
  for (std::uint64_t left = count; left > 0;) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    hasher.feed(std::span(buffer).first(piece));
    left -= piece;
  }
}

TEST(KorvastelHash, CountsAZeroLeadInPast4GiB) {
  // The counts of bytes and samples are 64 bits wide on every system: on a 32-bit one, counts in
  // size_t would wrap here and name the wrong first sample and the wrong lengths.
  const std::uint64_t lead_in = (std::uint64_t{4} << 30) + 8;
  const Bytes data = bytes_of({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8});
  KorvastelHasher hasher;
  feed_zeros(hasher, lead_in);
  hasher.feed(data);
  feed_zeros(hasher, 4096);
  const KorvastelResult result = std::move(hasher).finish();
  EXPECT_EQ(result.first_sample, lead_in / 4);
  EXPECT_EQ(result.digest, sha1_of(data));

  EXPECT_EQ(failure_message([&] {
              KorvastelHasher cut_short;
              feed_zeros(cut_short, lead_in + 3);
              std::move(cut_short).finish();
            }),
            "the input length is not a multiple of 4: 4294967304 != 4294967307");
}

}  // namespace
}  // namespace korvastel
