// A process may be started with any of descriptors 0, 1 and 2 closed. A descriptor of the tool's
// own that took one of those numbers would stand in for the missing stream: the report would be
// written into the input file, or the input read as standard input. So every descriptor the
// tool opens is moved above them, and a standard stream that was closed stays closed.
#include "platform/descriptors_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>

#include "platform/process_start.h"

namespace korvastel::platform {

namespace {

// Set once at the start, before any other thread, and only read after.
std::array<bool, STANDARD_ERROR + 1> g_held{};

// The tool only opens when a file is named, and then never reads standard input nor writes to
// descriptor 0: one that landed there and cannot move is read where it is. On 1 or 2 it would take
// the place of an output, so the open fails as the limit's own failure does.
int above_standard_streams(int descriptor) {
  if (descriptor < 0 || descriptor > STANDARD_ERROR) {
    return descriptor;
  }
  const int moved = copy_above_standard_streams(descriptor);
  if (moved < 0 && descriptor == STANDARD_INPUT) {
    return descriptor;
  }
  close_keeping_errno(descriptor);
  return moved;
}

}  // namespace

int copy_above_standard_streams(int descriptor) {
  const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STANDARD_ERROR + 1);
  if (copy < 0 && errno == EINVAL) {
    errno = EMFILE;
  }
  return copy;
}

void close_keeping_errno(int descriptor) {
  const int saved_errno = errno;
  ::close(descriptor);
  errno = saved_errno;
}

int open_at(int directory, const char* name, int flags) {
  return above_standard_streams(::openat(directory, name, flags));
}

// Held from the process's start (see process_start.h): a placeholder open the other way, so that
// a read or write of the stream fails with EBADF as it did before.
void hold_missing_standard_streams() {
  for (int stream = STANDARD_INPUT; stream <= STANDARD_ERROR; ++stream) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    const int placeholder =
        ::open("/dev/null", (stream == STANDARD_INPUT ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (placeholder == stream) {
      g_held[static_cast<std::size_t>(stream)] = true;
    } else if (placeholder >= 0) {
      ::close(placeholder);  // not the lowest free number: some other thread is already at work
    }
  }
}

bool is_open(int descriptor) {
  if (descriptor >= STANDARD_INPUT && descriptor <= STANDARD_ERROR &&
      g_held[static_cast<std::size_t>(descriptor)]) {
    return false;
  }
  return ::fcntl(descriptor, F_GETFL) != -1 || errno != EBADF;
}

}  // namespace korvastel::platform
