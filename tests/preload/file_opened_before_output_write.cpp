// Preloaded into the collection program: just before its first write to standard output, a file
// is opened and left open, as a library (or another thread, in the moment before the program
// moves its own) may open one at any time. Where the process was started without standard
// output, that file would take descriptor 1 unless the program holds the number.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" ssize_t write(int descriptor, const void* bytes, size_t count) {
  static bool opened = false;
  if (descriptor == STDOUT_FILENO && !opened) {
    opened = true;
    ::syscall(SYS_openat, AT_FDCWD, "/dev/zero", O_RDONLY | O_CLOEXEC);
  }
  return ::syscall(SYS_write, descriptor, bytes, count);
}
