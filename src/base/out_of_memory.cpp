/*
 * Passes the failed request's size to the platform layer and never returns.
 */
#include "base/out_of_memory.h"

#include "platform/platform.h"

namespace korvastel {

void fail_out_of_memory(std::uint64_t requested) {
  platform::fail_out_of_memory(requested);
}

}  // namespace korvastel
