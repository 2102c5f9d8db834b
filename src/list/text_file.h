// The whole text of a small file or of standard input: a list, a cue sheet.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/input_source.h"

namespace korvastel::list {

struct TextRead {
  std::optional<std::string> text;  // none when the text could not be read
  std::string failure;              // why not: a system error message, or that it is too large
};

// Everything `source` holds, or the message of why it cannot be read; past `limit` bytes, that
// it is larger than `limit` bytes.
TextRead read_text(platform::InputSource& source, std::size_t limit);

}  // namespace korvastel::list
