#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "main/input_bytes.h"

namespace korvastel {

inline constexpr std::size_t SAMPLE_SIZE = 4;
inline constexpr std::size_t SHA1_DIGEST_SIZE = 20;

using Sha1Digest = std::array<std::byte, SHA1_DIGEST_SIZE>;

struct KorvastelResult {
  Sha1Digest digest{};  // SHA-1 of the bytes from the first through the last non-zero sample
  std::uint64_t first_sample = 0;  // index of the first non-zero 4-byte sample
};

// Hashes the input from its first non-zero sample through its last, in place. Raises
// FatalFailure when the length is not a multiple of 4 (checked first) or no sample is non-zero.
KorvastelResult compute_korvastel_hash(const InputBytes& input);

}  // namespace korvastel
