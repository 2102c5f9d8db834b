#include <sched.h>

#include <cerrno>
#include <cstddef>
#include <thread>

#include "platform/processors.h"

namespace korvastel::platform {

unsigned usable_processor_count() {
#ifdef CPU_COUNT_S
  // A set as large as the system's processors, grown while the kernel says it is too small.
  for (std::size_t size = 1024; size <= (std::size_t{1} << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) {
      break;
    }
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    const int got = ::sched_getaffinity(0, bytes, set);
    const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (got == 0) {
      return static_cast<unsigned>(count);
    }
    if (errno != EINVAL) {
      break;
    }
  }
#endif
  return std::thread::hardware_concurrency();
}

}  // namespace korvastel::platform
