// The process's start on Linux and other POSIX systems.
#include <algorithm>
#include <csignal>

#include "platform/process_start.h"

namespace korvastel::platform {

void start_process() {
  // A write to a closed pipe or past the file-size limit should fail with an error we can
  // report, not end the process by signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<NativeString> arguments(int argc, char** argv) {
  std::vector<NativeString> list(argv, argv + std::max(argc, 0));
  if (list.empty()) {
    list.emplace_back("korvastel-hash");  // the program name is always there
  }
  return list;
}

}  // namespace korvastel::platform
