/*
 * Finds the first and last non-zero samples of a span by stepping over zero blocks of 64 bytes,
 * then testing single samples. One search runs forward and the other backward from the end. Both
 * test bytes copied into integers, so the span needs no alignment.
 */
#include "korvastel_hash/sample_search.h"

#include <cstdint>
#include <cstring>

namespace korvastel {

namespace {

// A block is a whole number of samples and starts on a sample boundary, so a sample never
// straddles two blocks.
constexpr std::size_t BLOCK_SIZE = 64;
constexpr std::size_t WORDS_PER_BLOCK = BLOCK_SIZE / sizeof(std::uint64_t);

bool block_is_zero(const std::byte* block) {
  std::uint64_t any = 0;
  for (std::size_t i = 0; i < WORDS_PER_BLOCK; ++i) {
    std::uint64_t word = 0;
    std::memcpy(&word, block + i * sizeof word, sizeof word);
    any |= word;
  }
  return any == 0;
}

bool sample_is_zero(const std::byte* sample) {
  std::uint32_t word = 0;
  std::memcpy(&word, sample, sizeof word);
  return word == 0;
}

}  // namespace

std::optional<std::size_t> find_first_non_zero_sample(std::span<const std::byte> samples) {
  std::size_t offset = 0;
  while (samples.size() - offset >= BLOCK_SIZE && block_is_zero(samples.data() + offset)) {
    offset += BLOCK_SIZE;
  }
  // Takes over at the first block that is not all zero, or at a tail shorter than a block.
  for (; offset < samples.size(); offset += SAMPLE_SIZE) {
    if (!sample_is_zero(samples.data() + offset)) {
      return offset / SAMPLE_SIZE;
    }
  }
  return std::nullopt;
}

std::size_t samples_through_last_non_zero(std::span<const std::byte> samples) {
  std::size_t end = samples.size();
  // Blocks are laid from the end: for 100 bytes the first one tested is bytes 36 to 99.
  while (end >= BLOCK_SIZE && block_is_zero(samples.data() + end - BLOCK_SIZE)) {
    end -= BLOCK_SIZE;
  }
  while (end > 0 && sample_is_zero(samples.data() + end - SAMPLE_SIZE)) {
    end -= SAMPLE_SIZE;
  }
  return end / SAMPLE_SIZE;
}

}  // namespace korvastel
