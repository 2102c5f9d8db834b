// Preloaded into the tool: its first write to standard output fails as a device error would, and
// every write after it goes through, so the run shows what the tool does with the report that a
// failed write left behind.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

extern "C" ssize_t write(int descriptor, const void* bytes, size_t count) {
  static bool failed_once = false;
  if (descriptor == STDOUT_FILENO && !failed_once) {
    failed_once = true;
    errno = EIO;
    return -1;
  }
  return ::syscall(SYS_write, descriptor, bytes, count);
}
