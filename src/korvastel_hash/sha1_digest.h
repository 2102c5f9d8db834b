#pragma once

#include <cstddef>
#include <span>

#include "korvastel_hash/korvastel_hash.h"

namespace korvastel {

// SHA-1 of `bytes`, read in place: one fresh context, one update with the whole span, one final.
Sha1Digest sha1_digest(std::span<const std::byte> bytes);

}  // namespace korvastel
