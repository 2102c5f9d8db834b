// SHA-1 from the system's cryptography provider, whose update call takes a 32-bit length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "korvastel_hash/korvastel_hash.h"

namespace korvastel::platform {

inline constexpr std::uint32_t MAX_HASH_PIECE = std::numeric_limits<std::uint32_t>::max();

// SHA-1 of `bytes`, handed to the provider in consecutive pieces of at most `piece_limit` bytes
// (at least 1): the digest is that of the whole span whatever its length.
Sha1Digest sha1_digest_in_pieces(std::span<const std::byte> bytes, std::uint32_t piece_limit);

}  // namespace korvastel::platform
