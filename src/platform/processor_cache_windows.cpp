// The processor's level 2 cache on Windows, from the system's description of its processors'
// caches. Wine describes them where its host does, and may describe none.
#include <windows.h>

#include <vector>

#include "platform/processor_cache.h"

namespace korvastel::platform {

std::optional<std::size_t> level2_cache_size() {
  DWORD length = 0;
  if (GetLogicalProcessorInformationEx(RelationCache, nullptr, &length) != FALSE ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) {
    return std::nullopt;
  }
  // Records of different lengths one after another, each saying its own length; the vector's
  // storage is aligned for any of them.
  std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX> records(
      length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX) + 1);
  if (GetLogicalProcessorInformationEx(RelationCache, records.data(), &length) == FALSE) {
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(records.data());
  for (DWORD at = 0; at + sizeof(DWORD) * 2 <= length;) {
    const auto* record =
        reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(bytes + at);
    if (record->Size == 0) {
      break;
    }
    const CACHE_RELATIONSHIP& cache = record->Cache;
    if (record->Relationship == RelationCache && cache.Level == 2 &&
        (cache.Type == CacheUnified || cache.Type == CacheData) && cache.CacheSize > 0) {
      return std::size_t{cache.CacheSize};
    }
    at += record->Size;
  }
  return std::nullopt;
}

}  // namespace korvastel::platform
