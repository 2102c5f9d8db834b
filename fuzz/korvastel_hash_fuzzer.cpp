// Feeds arbitrary bytes to the hash core, whole and in random pieces, and checks every answer
// against a slow reference that is plainly correct: the same failure, or the same first sample
// and the same digest. The core skips zero runs a block at a time, holds back trailing zeros and
// joins samples split across pieces; the reference looks at one byte at a time and digests a
// copy of the span, so a fault at a block edge, a piece edge or in the span's bounds shows up as
// a difference.
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/fatal_failure.h"
#include "korvastel_hash/korvastel_hash.h"

namespace korvastel {
namespace {

enum class Failure { length_rule, no_data };

struct Hashed {
  Sha1Digest digest{};
  std::uint64_t first_sample = 0;
  bool operator==(const Hashed&) const = default;
};

using Outcome = std::variant<Failure, Hashed>;

bool sample_is_zero(std::span<const std::byte> bytes, std::size_t sample) {
  for (std::size_t i = 0; i < SAMPLE_SIZE; ++i) {
    if (bytes[sample * SAMPLE_SIZE + i] != std::byte{0}) {
      return false;
    }
  }
  return true;
}

Outcome naive_korvastel_hash(std::span<const std::byte> bytes) {
  if (bytes.size() % SAMPLE_SIZE != 0) {
    return Failure::length_rule;
  }
  const std::size_t sample_count = bytes.size() / SAMPLE_SIZE;
  std::optional<std::size_t> first;
  for (std::size_t sample = 0; sample < sample_count; ++sample) {
    if (!sample_is_zero(bytes, sample)) {
      first = sample;
      break;
    }
  }
  if (!first) {
    return Failure::no_data;
  }
  std::size_t last = sample_count - 1;
  while (sample_is_zero(bytes, last)) {
    --last;
  }
  const std::vector<unsigned char> span_copy(
      reinterpret_cast<const unsigned char*>(bytes.data()) + *first * SAMPLE_SIZE,
      reinterpret_cast<const unsigned char*>(bytes.data()) + (last + 1) * SAMPLE_SIZE);
  Hashed hashed;
  hashed.first_sample = *first;
  unsigned int length = 0;
  if (EVP_Digest(span_copy.data(), span_copy.size(),
                 reinterpret_cast<unsigned char*>(hashed.digest.data()), &length, EVP_sha1(),
                 nullptr) != 1 ||
      length != hashed.digest.size()) {
    std::fputs("the reference could not compute SHA-1\n", stderr);
    __builtin_trap();
  }
  return hashed;
}

// The core's two failures, told apart by their messages; any other failure is a fault.
Failure failure_kind(const FatalFailure& failure) {
  if (failure.message().starts_with("the input length is not a multiple of 4: ")) {
    return Failure::length_rule;
  }
  if (failure.message() == "found no non-zero 4-byte sample in the input") {
    return Failure::no_data;
  }
  std::fprintf(stderr, "unexpected failure: %s\n", failure.message().c_str());
  __builtin_trap();
}

// The core fed `bytes` in the pieces `piece_sizes` gives, each piece copied into a buffer of
// exactly its size so that AddressSanitizer reports any read past a piece's end.
template <typename PieceSizes>
Outcome core_korvastel_hash(std::span<const std::byte> bytes, PieceSizes piece_sizes) {
  try {
    KorvastelHasher hasher;
    while (!bytes.empty()) {
      const std::size_t size = std::min(piece_sizes(), bytes.size());
      const std::vector<std::byte> piece(bytes.begin(),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(size));
      hasher.feed(piece);
      bytes = bytes.subspan(size);
    }
    const KorvastelResult result = std::move(hasher).finish();
    return Hashed{result.digest, result.first_sample};
  } catch (const FatalFailure& failure) {
    return failure_kind(failure);
  }
}

const char* describe(const Outcome& outcome) {
  if (const auto* failure = std::get_if<Failure>(&outcome)) {
    return *failure == Failure::length_rule ? "length-rule failure" : "no-data failure";
  }
  return "a digest";
}

}  // namespace
}  // namespace korvastel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvastel;
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  const Outcome expected = naive_korvastel_hash(bytes);
  // In one piece, then in pieces of random sizes (empty ones included) drawn from a generator
  // seeded by the input, so that a finding replays exactly.
  const Outcome whole = core_korvastel_hash(bytes, [&] { return bytes.size(); });
  std::minstd_rand generator(static_cast<std::uint32_t>(size * 2654435761U) ^
                             (size > 0 ? data[size / 2] : 0U));
  std::uniform_int_distribution<std::size_t> piece_size(0, 140);
  const Outcome chunked = core_korvastel_hash(bytes, [&] { return piece_size(generator); });
  if (whole != chunked) {
    std::fprintf(stderr, "hash core gives %s in one piece but %s in random pieces\n",
                 describe(whole), describe(chunked));
    __builtin_trap();
  }
  const Outcome& actual = whole;
  if (actual != expected) {
    std::fprintf(stderr, "hash core disagrees with the reference on %zu bytes: got %s, expected %s",
                 size, describe(actual), describe(expected));
    if (const auto* hashed = std::get_if<Hashed>(&actual)) {
      std::fprintf(stderr, " (core first sample %llu)",
                   static_cast<unsigned long long>(hashed->first_sample));
    }
    if (const auto* hashed = std::get_if<Hashed>(&expected)) {
      std::fprintf(stderr, " (reference first sample %llu)",
                   static_cast<unsigned long long>(hashed->first_sample));
    }
    std::fputs("\n", stderr);
    __builtin_trap();
  }
  return 0;
}
