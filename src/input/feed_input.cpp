#include "input/feed_input.h"

#include <memory>

#include "base/fatal_failure.h"
#include "base/system_error_text.h"
#include "input/read_size.h"

namespace korvastel {

void feed_input(platform::InputSource& source, KorvastelHasher& hasher) {
  // Large enough that the cost of a read call vanishes against the digest of its bytes, small
  // enough that the bytes are still in the cache when the digest reads them.
  const std::size_t size = source.takes_whole_messages() ? MESSAGE_READ_SIZE : chosen_read_size();
  source.fit_pipe_to(size);
  const auto buffer = std::make_unique_for_overwrite<std::byte[]>(size);
  const std::span<std::byte> room(buffer.get(), size);
  for (;;) {
    const platform::InputSource::ReadOutcome outcome = source.read(room);
    if (outcome.error != 0) {
      throw FatalFailure(read_error_message(outcome.error));
    }
    if (!outcome.invalid_data_description.empty()) {
      throw FatalFailure(read_invalid_data_message(outcome.invalid_data_description));
    }
    if (outcome.count == 0) {
      return;
    }
    hasher.feed(room.first(outcome.count));
  }
}

}  // namespace korvastel
