// SHA-1 from the system's cryptography provider, whose update call takes a 32-bit length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "korvastel_hash/korvastel_hash.h"

namespace korvastel::platform {

// The provider takes up to 4 GiB - 1 per update, but Wine's SHA-1 (8.0) counts the message
// length wrongly for any single update of 512 MiB or more, and so gives a wrong digest when the
// tool runs there. Pieces of 256 MiB cost nothing measurable on either system.
inline constexpr std::uint32_t MAX_HASH_PIECE = std::uint32_t{1} << 28;

// SHA-1 of `bytes`, handed to the provider in consecutive pieces of at most `piece_limit` bytes
// (at least 1): the digest is that of the whole span whatever its length.
Sha1Digest sha1_digest_in_pieces(std::span<const std::byte> bytes, std::uint32_t piece_limit);

}  // namespace korvastel::platform
