// How many processors the process may run on. One file per system implements it.
#pragma once

namespace korvastel::platform {

// The processors the process may run on now (its affinity, as `nproc` counts them), or 0 when
// the system cannot say.
unsigned usable_processor_count();

}  // namespace korvastel::platform
