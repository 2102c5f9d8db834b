// The program's own end on Linux and other POSIX systems: abort(), never caught.
#include <csignal>
#include <cstdlib>

#include "platform/fail_fast.h"
#include "platform/standard_streams.h"

namespace korvastel::platform {

void fail_fast(std::string_view message) {
  write_standard_error(message);
  // A handler that catches a library's abort() must not catch the tool's own end.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace korvastel::platform
