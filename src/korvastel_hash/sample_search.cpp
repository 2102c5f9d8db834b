#include "korvastel_hash/sample_search.h"

#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "korvastel_hash/korvastel_hash.h"
#include "main/fatal_failure.h"

namespace korvastel {

namespace {

// Zero lead-ins run to hundreds of MiB, so whole blocks are tested at once; a block is a whole
// number of samples and starts on a sample boundary, so a sample never straddles two blocks.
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

std::optional<std::uint64_t> find_first_non_zero_sample(std::span<const std::byte> bytes) {
  std::size_t offset = 0;
  while (bytes.size() - offset >= BLOCK_SIZE && block_is_zero(bytes.data() + offset)) {
    offset += BLOCK_SIZE;
  }
  for (; offset < bytes.size(); offset += SAMPLE_SIZE) {
    if (!sample_is_zero(bytes.data() + offset)) {
      return offset / SAMPLE_SIZE;
    }
  }
  return std::nullopt;
}

// Only called once a non-zero sample is known to exist, so it always finds one.
std::uint64_t find_last_non_zero_sample(std::span<const std::byte> bytes) {
  std::size_t end = bytes.size();
  while (end >= BLOCK_SIZE && block_is_zero(bytes.data() + end - BLOCK_SIZE)) {
    end -= BLOCK_SIZE;
  }
  while (sample_is_zero(bytes.data() + end - SAMPLE_SIZE)) {
    end -= SAMPLE_SIZE;
  }
  return end / SAMPLE_SIZE - 1;
}

}  // namespace

SampleSpan find_sample_span(const InputBytes& input) {
  const std::uint64_t length = input.size();
  const std::uint64_t whole_samples_length = length & ~std::uint64_t{SAMPLE_SIZE - 1};
  if (whole_samples_length != length) {
    throw FatalFailure("the input length is not a multiple of 4: " +
                       std::to_string(whole_samples_length) + " != " + std::to_string(length));
  }
  const std::optional<std::uint64_t> first = find_first_non_zero_sample(input.bytes());
  if (!first) {
    throw FatalFailure("found no non-zero 4-byte sample in the input");
  }
  return SampleSpan{*first, find_last_non_zero_sample(input.bytes())};
}

}  // namespace korvastel
