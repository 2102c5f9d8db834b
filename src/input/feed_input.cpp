#include "input/feed_input.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/fatal_failure.h"
#include "input/read_loop.h"
#include "input/read_size.h"

namespace korvastel {

void feed_input(platform::InputSource& source, KorvastelHasher& hasher,
                std::atomic<std::uint64_t>* bytes_read) {
  // Large enough that the cost of a read call vanishes against the digest of its bytes, small
  // enough that the bytes are still in the cache when the digest reads them.
  const std::size_t size = source.takes_whole_messages() ? MESSAGE_READ_SIZE : chosen_read_size();
  source.fit_pipe_to(size);
  const auto buffer = std::make_unique_for_overwrite<std::byte[]>(size);
  const std::span<std::byte> room(buffer.get(), size);
  std::optional<std::string> failure =
      read_through(source, room, [&](std::span<const std::byte> bytes) {
        hasher.feed(bytes);
        if (bytes_read != nullptr) {
          bytes_read->fetch_add(bytes.size(), std::memory_order_relaxed);
        }
        return true;
      });
  if (failure) {
    throw FatalFailure(std::move(*failure));
  }
}

}  // namespace korvastel
