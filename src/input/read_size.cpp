#include "input/read_size.h"

#include <algorithm>
#include <bit>

#include "platform/processor_cache.h"

namespace korvastel {

std::size_t read_size(std::size_t fixed_kib, std::optional<std::size_t> level2_cache_bytes) {
  if (fixed_kib != 0) {
    return fixed_kib * KIB;
  }
  if (!level2_cache_bytes) {
    return FALLBACK_READ_SIZE;
  }
  return std::clamp(std::bit_floor(*level2_cache_bytes / 8), SMALLEST_READ_SIZE, LARGEST_READ_SIZE);
}

std::size_t chosen_read_size() {
  // Workers of the list program ask at once; a local static is made once, by the first of them.
  static const std::size_t chosen =
      read_size(KORVASTEL_FIXED_READ_KIB, platform::level2_cache_size());
  return chosen;
}

}  // namespace korvastel
