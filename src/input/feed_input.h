#pragma once

#include "korvastel_hash/korvastel_hash.h"
#include "platform/input_source.h"

namespace korvastel {

// Reads `source` to its end through one fixed buffer of the read size (input/read_size.h), feeding
// `hasher` after every read, so memory stays the same whatever the input's size. Raises
// FatalFailure for a failed read, and leaves closing the source to its owner.
void feed_input(platform::InputSource& source, KorvastelHasher& hasher);

}  // namespace korvastel
