// For a test whose process, or the child a death test forks, is meant to end by a signal.
#pragma once

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace korvastel::testing {

// The end that follows is meant: no core file of it belongs anywhere.
inline void without_core_file() {
#ifndef _WIN32
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
#endif
}

}  // namespace korvastel::testing
