#pragma once

#include <vector>

#include "korvastel_hash/korvastel_hash.h"
#include "platform/platform.h"

namespace korvastel {

// Applies the argument rule and opens the chosen source: standard input when the list holds only
// the program name, the named file when it holds one more. Raises FatalFailure for more
// arguments (before anything is opened or read) and for a failed open.
platform::InputSource open_input(const std::vector<platform::NativeString>& arguments);

// Reads `source` to its end through one fixed buffer, feeding `hasher` after every read, so
// memory stays the same whatever the input's size. Raises FatalFailure for a failed read, after
// closing the source.
void feed_input(platform::InputSource& source, KorvastelHasher& hasher);

}  // namespace korvastel
