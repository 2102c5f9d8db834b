// One read or write through a descriptor on POSIX systems, whatever the descriptor is: an
// interrupted call is made again, and a descriptor that is not ready yet (the caller made it
// non-blocking) is waited for, not failed.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace korvastel::platform {

// Linux moves at most this much in one read or write; larger requests are cut to it.
constexpr std::size_t MAX_REQUEST = std::size_t{1} << 30;

// Waits until `descriptor` may be ready for `events` (poll()'s). Returns 0 then, or the error
// number with which the wait failed.
int wait_until_ready(int descriptor, short events);

// Runs one read or write, `transfer`, repeating it when the system interrupts it and waiting
// when the descriptor is not ready yet for `events`. Returns the count, or the error number as a
// negative value.
template <typename Transfer>
ssize_t transfer_once(int descriptor, short events, Transfer transfer) {
  for (;;) {
    const ssize_t count = transfer();
    if (count >= 0) {
      return count;
    }
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // Retried without a wait, the transfer would meet the same EAGAIN forever: a wait that
      // fails fails the transfer.
      if (const int wait_error = wait_until_ready(descriptor, events); wait_error != 0) {
        return -wait_error;
      }
    } else if (error != EINTR) {
      return -error;
    }
  }
}

}  // namespace korvastel::platform
