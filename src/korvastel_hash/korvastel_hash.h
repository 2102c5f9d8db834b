#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "korvastel_hash/sample_search.h"
#include "korvastel_hash/sha1.h"

namespace korvastel {

struct KorvastelResult {
  Sha1Digest digest{};  // SHA-1 of the bytes from the first through the last non-zero sample
  std::uint64_t first_sample = 0;  // index of the first non-zero 4-byte sample
};

// Hashes an input fed in pieces as they arrive, in the same fixed memory whatever its length.
// Leading zero samples never reach the digest; zero samples after the last non-zero one so far
// are only counted, and go into the digest once a later non-zero sample shows that they lie
// inside the span. So no piece is kept, and pieces may split a sample anywhere.
class KorvastelHasher {
public:
  // Pieces may be of any length, the empty one included.
  void feed(std::span<const std::byte> bytes);
  // Raises FatalFailure when the length fed is not a multiple of 4 (checked first) or no
  // sample is non-zero; an empty input is the latter.
  KorvastelResult finish() &&;

private:
  void feed_samples(std::span<const std::byte> samples);
  void digest_held_zero_samples();

  Sha1 sha1_;
  std::uint64_t whole_samples_ = 0;  // samples fed so far, the split one not included
  std::optional<std::uint64_t> first_sample_;
  std::uint64_t held_zero_samples_ = 0;  // zero samples after the last non-zero one so far
  std::array<std::byte, SAMPLE_SIZE> split_sample_{};
  std::size_t split_sample_size_ = 0;  // bytes of a sample whose rest is still to come
};

}  // namespace korvastel
