#pragma once

#include <cstddef>
#include <span>

#include "korvastel_hash/korvastel_hash.h"

namespace korvastel {

// How sha1_digest walks a span: it hands the compression code one piece at a time and asks the
// memory system for the bytes a prefetch distance ahead, so that a buffer too large for any cache
// arrives before the digest waits for it. Both are whole SHA-1 blocks (64 bytes).
inline constexpr std::size_t SHA1_PIECE_SIZE = 1024;
inline constexpr std::size_t SHA1_PREFETCH_DISTANCE = 2048;

// SHA-1 of `bytes`, read in place: one fresh context over the whole span, then the result. A
// span of any length is accepted, the empty one included.
Sha1Digest sha1_digest(std::span<const std::byte> bytes);

}  // namespace korvastel
