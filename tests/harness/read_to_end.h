// Reads an input source to its end through a buffer smaller than the inputs the platform tests
// use, so that every input takes several reads.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/input_source.h"

namespace korvastel::testing {

// What a source gave until it ended or failed, and how it ended.
struct ReadToEnd {
  std::string bytes;
  platform::InputSource::ReadOutcome end;
};

inline ReadToEnd read_source_to_end(platform::InputSource& source) {
  ReadToEnd read;
  std::array<std::byte, 3> buffer{};
  for (;;) {
    const platform::InputSource::ReadOutcome outcome = source.read(buffer);
    if (outcome.count == 0) {
      read.end = outcome;
      return read;
    }
    read.bytes.append(reinterpret_cast<const char*>(buffer.data()), outcome.count);
  }
}

}  // namespace korvastel::testing
