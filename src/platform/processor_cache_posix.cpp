// The processor's level 2 cache on Linux and other POSIX systems: the C library's figure, then
// sysfs. Either may be missing (glibc has no figure on most ARM processors, and a container or an
// emulator may have no cache folders), and the caller then falls back on a size of its own.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/processor_cache.h"

namespace korvastel::platform {

namespace {

// The first word of a sysfs file, or "" when it cannot be read.
std::string first_word(const std::string& path) {
  std::ifstream file(path);
  std::string word;
  file >> word;
  return word;
}

// Bytes from sysfs's size text: decimal digits with a unit of K, M or G ("1024K"), or none for a
// text that is not one or a size beyond any cache's.
std::optional<std::size_t> size_from_text(const std::string& text) {
  // Far beyond any cache, and within a 32-bit size, so that nothing below can overflow.
  constexpr std::uint64_t LARGEST = std::uint64_t{1} << 30;
  std::uint64_t value = 0;
  std::size_t at = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
    value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
    if (value > LARGEST) {
      return std::nullopt;
    }
  }
  const std::string unit = text.substr(at);
  const std::uint64_t scale = unit.empty()  ? 1
                              : unit == "K" ? std::uint64_t{1} << 10
                              : unit == "M" ? std::uint64_t{1} << 20
                              : unit == "G" ? std::uint64_t{1} << 30
                                            : 0;
  if (at == 0 || value == 0 || scale == 0 || value * scale > LARGEST) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(value * scale);
}

}  // namespace

std::optional<std::size_t> level2_cache_size_from(long c_library_figure,
                                                  const std::string& cache_folder) {
  if (c_library_figure > 0) {
    return static_cast<std::size_t>(c_library_figure);
  }
  // index0 to index3 are the usual level 1 data and instruction, level 2 and level 3 caches;
  // a few more are looked at for processors that list more.
  for (int index = 0; index < 8; ++index) {
    const std::string folder = cache_folder + "/index" + std::to_string(index) + "/";
    const std::string type = first_word(folder + "type");
    if (first_word(folder + "level") == "2" && (type == "Unified" || type == "Data")) {
      return size_from_text(first_word(folder + "size"));
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> level2_cache_size() {
#if defined(_SC_LEVEL2_CACHE_SIZE)
  const long c_library_figure = ::sysconf(_SC_LEVEL2_CACHE_SIZE);  // a GNU C library extension
#else
  const long c_library_figure = 0;
#endif
  return level2_cache_size_from(c_library_figure, "/sys/devices/system/cpu/cpu0/cache");
}

}  // namespace korvastel::platform
