// Writes a whole byte string to a descriptor, as the tests feed pipes, files and the tool's input.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace korvastel::testing {

// Writes until all is taken: an interrupted write is made again, and a non-blocking descriptor
// without room is waited on until its reader makes some. Any other failure ends the writing, and
// the reader's side then shows what is missing (a tool that stopped reading, say).
inline void write_whole(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && errno == EAGAIN) {
      pollfd room{descriptor, POLLOUT, 0};
      ::poll(&room, 1, -1);
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace korvastel::testing
