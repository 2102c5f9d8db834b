/*
 * Cuts the fed pieces into whole 4-byte samples and gives SHA-1 only the span from the first
 * through the last non-zero one. feed completes the sample a former piece left unfinished, then
 * passes the whole samples on and keeps the rest. feed_samples skips leading zeros, digests
 * through the last non-zero sample and counts the zeros after it. finish ends the object's use:
 * zeros still counted by then are lead-out and stay out of the digest.
 */
#include "korvastel_hash/korvastel_hash.h"

#include <algorithm>
#include <string>

#include "base/fatal_failure.h"

namespace korvastel {

namespace {
// Zero samples that turn out to lie inside the span are digested from here, a block at a time,
// whatever their number.
constexpr std::size_t ZERO_BLOCK_SIZE = std::size_t{16} * 1024;
const std::array<std::byte, ZERO_BLOCK_SIZE> ZERO_BLOCK{};
}  // namespace

void KorvastelHasher::feed(std::span<const std::byte> bytes) {
  if (split_sample_size_ > 0) {
    const std::size_t taken = std::min(SAMPLE_SIZE - split_sample_size_, bytes.size());
    std::copy_n(bytes.begin(), taken, split_sample_.begin() + split_sample_size_);
    split_sample_size_ += taken;
    bytes = bytes.subspan(taken);
    if (split_sample_size_ < SAMPLE_SIZE) {
      return;
    }
    feed_samples(split_sample_);
    split_sample_size_ = 0;
  }
  const std::size_t whole = bytes.size() - bytes.size() % SAMPLE_SIZE;
  feed_samples(bytes.first(whole));
  // At most 3 bytes are kept: of 10 bytes fed to a new hasher, 8 go on as two samples and 2 wait
  // here.
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.end(), split_sample_.begin());
  split_sample_size_ = bytes.size() - whole;
}

void KorvastelHasher::feed_samples(std::span<const std::byte> samples) {
  if (!first_sample_) {
    const std::optional<std::size_t> first = find_first_non_zero_sample(samples);
    const std::size_t skipped = first.value_or(samples.size() / SAMPLE_SIZE);
    whole_samples_ += skipped;
    samples = samples.subspan(skipped * SAMPLE_SIZE);
    if (!first) {
      return;
    }
    // The skipped zeros are already in whole_samples_, so this index counts from the start of the
    // input, not of the piece.
    first_sample_ = whole_samples_;
  }
  const std::size_t through_last = samples_through_last_non_zero(samples);
  if (through_last > 0) {
    // The held zeros precede these samples in the input, so they must be digested first.
    digest_held_zero_samples();
    sha1_.update(samples.first(through_last * SAMPLE_SIZE));
  }
  const std::size_t count = samples.size() / SAMPLE_SIZE;
  held_zero_samples_ += count - through_last;
  whole_samples_ += count;
}

void KorvastelHasher::digest_held_zero_samples() {
  while (held_zero_samples_ > 0) {
    const std::size_t samples = static_cast<std::size_t>(
        std::min<std::uint64_t>(held_zero_samples_, ZERO_BLOCK_SIZE / SAMPLE_SIZE));
    sha1_.update(std::span(ZERO_BLOCK).first(samples * SAMPLE_SIZE));
    held_zero_samples_ -= samples;
  }
}

KorvastelResult KorvastelHasher::finish() && {
  const std::uint64_t length = whole_samples_ * SAMPLE_SIZE + split_sample_size_;
  const std::uint64_t whole_samples_length = length & ~std::uint64_t{SAMPLE_SIZE - 1};
  if (whole_samples_length != length) {
    throw FatalFailure("the input length is not a multiple of 4: " +
                       std::to_string(whole_samples_length) + " != " + std::to_string(length));
  }
  if (!first_sample_) {
    throw FatalFailure("found no non-zero 4-byte sample in the input");
  }
  return KorvastelResult{std::move(sha1_).finish(), *first_sample_};
}

}  // namespace korvastel
