#pragma once

#include <cstdint>

namespace korvastel {

// Running out of memory anywhere ends the process at once, after "memory allocation of N bytes
// failed" on standard error, rather than unwinding through code that may itself need memory to
// report it. For the allocations that do not go through operator new.
[[noreturn]] void fail_out_of_memory(std::uint64_t requested);

}  // namespace korvastel
