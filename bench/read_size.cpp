// Prints the level 2 cache the system reports and the read size the tool takes on this machine,
// for bench/buffer_sizes and bench/run: "L2 1024 KiB, read size 128 KiB" (or "L2 not said").
#include "input/read_size.h"

#include <cstdio>
#include <optional>

#include "platform/processor_cache.h"

int main() {
  const std::optional<std::size_t> level2 = korvastel::platform::level2_cache_size();
  if (level2) {
    std::printf("L2 %zu KiB, ", *level2 / korvastel::KIB);
  } else {
    std::printf("L2 not said, ");
  }
  std::printf("read size %zu KiB\n", korvastel::chosen_read_size() / korvastel::KIB);
}
