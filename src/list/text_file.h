// The whole text of a small file or of standard input: a list, a cue sheet.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "platform/input_source.h"

namespace korvastel::list {

// Everything `source` holds, or the message of why it cannot be read; past `limit` bytes, that
// it is larger than `limit` bytes.
std::variant<std::string, std::string> read_text(platform::InputSource& source, std::size_t limit);

}  // namespace korvastel::list
