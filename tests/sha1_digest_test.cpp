#include "korvastel_hash/sha1_digest.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace korvastel {
namespace {

Sha1Digest one_shot_digest(std::span<const std::byte> bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha1(), nullptr), 1);
  Sha1Digest result{};
  std::memcpy(result.data(), digest.data(), result.size());
  return result;
}

// The digest walks a span in pieces and prefetches ahead of them; every length from nothing to
// well past the prefetch distance, and starts that put the piece boundaries across cache lines
// and SHA-1 blocks, must give exactly the digest of the bytes in one go. Each span ends where
// its buffer ends, so a read past it is an error under AddressSanitizer.
TEST(Sha1Digest, PiecewiseWalkMatchesOneShotDigestAtEveryLength) {
  const std::size_t longest = 3 * SHA1_PIECE_SIZE + SHA1_PREFETCH_DISTANCE + 68;
  const std::size_t starts[] = {
      0,                    // a span on a cache line and SHA-1 block boundary
      4,                    // a span one sample into a line, as most spans start
      60,                   // every piece boundary four bytes before a line ends
      SHA1_PIECE_SIZE - 4,  // the first prefetched lines lie across a piece boundary
  };
  for (const std::size_t start : starts) {
    for (std::size_t length = 0; length <= longest; ++length) {
      std::vector<std::byte> buffer(start + length);
      for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<std::byte>((i * 131 + i / 251) & 0xFF);
      }
      const std::span<const std::byte> span = std::span<const std::byte>(buffer).subspan(start);
      ASSERT_EQ(sha1_digest(span), one_shot_digest(span))
          << "start " << start << ", length " << length;
    }
  }
}

}  // namespace
}  // namespace korvastel
