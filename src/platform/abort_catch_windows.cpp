// The C runtime's abort() raises SIGABRT before it ends the process, and a handler that jumps
// away keeps it running. fail_fast() ends the process by the system's own means, never abort(),
// so it is not caught here. Windows gives no other process a way to raise SIGABRT in this one, so
// every SIGABRT seen here is the process's own; the C runtime tells a handler nothing of a sender.
#include <atomic>
#include <csetjmp>
#include <csignal>

#include "platform/abort_catch.h"
#include "platform/fail_fast.h"

namespace korvastel::platform {

namespace {

std::jmp_buf before_call;
std::atomic<bool> catching = false;

extern "C" void jump_back_from_abort(int /*signal*/) {
  std::longjmp(before_call, 1);
}

}  // namespace

bool returns_without_abort(void (*call)(void* context), void* context) {
  if (catching.exchange(true)) {
    fail_fast("returns_without_abort() was called while a call it runs was still running\n");
  }
  const auto previous = std::signal(SIGABRT, jump_back_from_abort);
  const bool returned = setjmp(before_call) == 0;
  if (returned) {
    call(context);
  }
  std::signal(SIGABRT, previous);
  catching = false;
  return returned;
}

}  // namespace korvastel::platform
