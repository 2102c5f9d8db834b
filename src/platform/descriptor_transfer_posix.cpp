/*
 * Blocks in poll() with no time limit, starting the wait again whenever a signal interrupts it.
 */
#include "platform/descriptor_transfer_posix.h"

#include <poll.h>

namespace korvastel::platform {

int wait_until_ready(int descriptor, short events) {
  pollfd request{descriptor, events, 0};
  for (;;) {
    // An error or hang-up on the descriptor ends the wait too; the caller's repeated transfer then
    // meets it.
    if (::poll(&request, 1, -1) >= 0) {
      return 0;
    }
    if (errno != EINTR) {
      return errno;
    }
  }
}

}  // namespace korvastel::platform
