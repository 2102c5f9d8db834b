// Preloaded into the tool: its first wait for a descriptor fails as the system does when it has no
// memory left for the wait, and every wait after it is the system's own. A tool that let the
// failure pass would wait again and then read what the harness writes, so the run shows whether
// the failure ended it.
// With fortified builds asked for, the C library's header defines a checking poll() of its own
// inline, where this one must be the only one.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <poll.h>

#include <cerrno>

extern "C" int poll(pollfd* descriptors, nfds_t count, int timeout) {
  static bool failed_once = false;
  if (!failed_once) {
    failed_once = true;
    errno = ENOMEM;
    return -1;
  }
  using Poll = int (*)(pollfd*, nfds_t, int);
  return reinterpret_cast<Poll>(::dlsym(RTLD_NEXT, "poll"))(descriptors, count, timeout);
}
