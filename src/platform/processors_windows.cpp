/*
 * Counts the set bits of the process's affinity mask, one per processor; a failed query gives 0,
 * meaning unknown.
 */
#include <windows.h>

#include <bitset>

#include "platform/processors.h"

namespace korvastel::platform {

unsigned usable_processor_count() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) == 0) {
    return 0;
  }
  return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process_mask).count());
}

}  // namespace korvastel::platform
