// The program's own end on Windows: a fast failure, which no handler sees, never abort().
#include <windows.h>

#include "platform/fail_fast.h"
#include "platform/standard_streams.h"

namespace korvastel::platform {

namespace {

[[noreturn]] void end_without_unwinding() {
  // What the __fastfail intrinsic compiles to, which this toolchain lacks: interrupt 0x29 with
  // the code in ECX ends the process at once, without unwinding and without any handler.
  __asm__ __volatile__("int $0x29" : : "c"(FAST_FAIL_FATAL_APP_EXIT) : "memory");
  __builtin_unreachable();
}

}  // namespace

void fail_fast(std::string_view message) {
  write_standard_error(message);
  end_without_unwinding();
}

}  // namespace korvastel::platform
