// abort() raises SIGABRT and ends the process only when a handler for it returns, or there is
// none: a handler that jumps away instead leaves the process running, as POSIX allows.
#include <csetjmp>
#include <csignal>

#include "platform/abort_catch.h"

namespace korvastel::platform {

namespace {

sigjmp_buf before_call;

extern "C" void jump_back_from_abort(int /*signal*/) {
  siglongjmp(before_call, 1);
}

}  // namespace

bool returns_without_abort(void (*call)()) {
  struct sigaction catching {};
  catching.sa_handler = jump_back_from_abort;
  sigemptyset(&catching.sa_mask);
  struct sigaction previous {};
  ::sigaction(SIGABRT, &catching, &previous);
  // The mask is saved too: the jump comes from a handler during which SIGABRT is blocked.
  const bool returned = sigsetjmp(before_call, 1) == 0;
  if (returned) {
    call();
  }
  ::sigaction(SIGABRT, &previous, nullptr);
  return returned;
}

}  // namespace korvastel::platform
