// The C runtime's abort() raises SIGABRT before it ends the process, and a handler that jumps
// away keeps it running. fail_fast() ends the process by the system's own means, never abort(),
// so it is not caught here. Windows gives no other process a way to raise SIGABRT in this one, so
// every SIGABRT seen here is the process's own; the C runtime tells a handler nothing of a sender.
#include <csetjmp>
#include <csignal>

#include "platform/abort_catch.h"

namespace korvastel::platform {

namespace {

std::jmp_buf before_call;

extern "C" void jump_back_from_abort(int /*signal*/) {
  std::longjmp(before_call, 1);
}

}  // namespace

bool returns_without_abort(void (*call)()) {
  const auto previous = std::signal(SIGABRT, jump_back_from_abort);
  const bool returned = setjmp(before_call) == 0;
  if (returned) {
    call();
  }
  std::signal(SIGABRT, previous);
  return returned;
}

}  // namespace korvastel::platform
