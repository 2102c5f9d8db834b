// The one loop that reads a source to its end, for the hash's input and for the small text files
// (lists, cue sheets) alike, so that both word a failed read the same way.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "base/system_error_text.h"
#include "platform/input_source.h"

namespace korvastel {

// Reads `source` through `room` until its end, handing the bytes of each read to `take`, which
// returns false to stop early. Returns the message of a failed read (or of input that is not
// valid text), or nothing when the end was reached or `take` stopped. A template, so that the
// hash's read loop calls `take` inline, as fast as a loop of its own.
template <typename Take>
std::optional<std::string> read_through(platform::InputSource& source, std::span<std::byte> room,
                                        Take&& take) {
  for (;;) {
    const platform::InputSource::ReadOutcome outcome = source.read(room);
    if (outcome.error != 0) {
      return read_error_message(outcome.error);
    }
    if (!outcome.invalid_data_description.empty()) {
      return read_invalid_data_message(outcome.invalid_data_description);
    }
    if (outcome.count == 0 || !take(std::span<const std::byte>(room.first(outcome.count)))) {
      return std::nullopt;
    }
  }
}

}  // namespace korvastel
