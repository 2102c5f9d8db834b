// What the system says of the processor's caches: the read loop fits its buffer to them. One file
// per system implements it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace korvastel::platform {

// The size in bytes of the level 2 cache (unified or data) that the first processor core uses, or
// none when the system does not say.
std::optional<std::size_t> level2_cache_size();

#if !defined(_WIN32)
// The same from the two sources a Linux system has, each given here so that both can be tried:
// the C library's figure (`c_library_figure`, from sysconf; 0 or less when it has none) first,
// then the per-core cache folders of sysfs (`cache_folder`, holding `index<N>/level`, `type` and
// `size`).
std::optional<std::size_t> level2_cache_size_from(long c_library_figure,
                                                  const std::string& cache_folder);
#endif

}  // namespace korvastel::platform
