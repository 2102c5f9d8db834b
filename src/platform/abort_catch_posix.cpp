// abort() raises SIGABRT and ends the process only when a handler for it returns, or there is
// none: a handler that jumps away instead leaves the process running, as POSIX allows.
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <csignal>

#include "platform/abort_catch.h"
#include "platform/fail_fast.h"

namespace korvastel::platform {

namespace {

sigjmp_buf before_call;
struct sigaction before_catch {};
std::atomic<bool> catching = false;

// abort() raises the signal with raise(), which sends it to the calling thread (SI_TKILL); a
// process may also send it to itself with kill() (SI_USER). Either way the sender is the process
// itself; with either code the system gives the true sender, which no other process can forge.
bool raised_by_this_process(const siginfo_t& info) {
  return (info.si_code == SI_TKILL || info.si_code == SI_USER) && info.si_pid == ::getpid();
}

extern "C" void jump_back_from_abort(int signal, siginfo_t* info, void* /*context*/) {
  if (raised_by_this_process(*info)) {
    siglongjmp(before_call, 1);
  }
  // Sent from outside (kill -ABRT, a debugger): no abort of the call's, so the signal does what it
  // would have done without the catch. Raised again, it is delivered as this handler returns.
  ::sigaction(signal, &before_catch, nullptr);
  ::raise(signal);
}

}  // namespace

bool returns_without_abort(void (*call)(void* context), void* context) {
  if (catching.exchange(true)) {
    fail_fast("returns_without_abort() was called while a call it runs was still running\n");
  }
  struct sigaction catching_abort {};
  catching_abort.sa_sigaction = jump_back_from_abort;
  catching_abort.sa_flags = SA_SIGINFO;
  sigemptyset(&catching_abort.sa_mask);
  ::sigaction(SIGABRT, &catching_abort, &before_catch);
  // The mask is saved too: the jump comes from a handler during which SIGABRT is blocked.
  const bool returned = sigsetjmp(before_call, 1) == 0;
  if (returned) {
    call(context);
  }
  ::sigaction(SIGABRT, &before_catch, nullptr);
  catching = false;
  return returned;
}

}  // namespace korvastel::platform
