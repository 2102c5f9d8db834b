#include "platform/abort_catch.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/fail_fast.h"
#include "without_core_file.h"

namespace korvastel::platform {
namespace {

using testing::without_core_file;

// Each call counts itself in the int its context points to.
void returns(void* calls_made) {
  ++*static_cast<int*>(calls_made);
}

void aborts(void* calls_made) {
  ++*static_cast<int*>(calls_made);
  std::abort();
}

#ifndef _WIN32
// Another process sends the signal that abort() raises; returns once it was sent.
void takes_sigabrt_from_another_process(void* /*context*/) {
  const pid_t self = ::getpid();
  const pid_t sender = ::fork();
  if (sender == 0) {
    ::kill(self, SIGABRT);
    ::_exit(0);
  }
  while (::waitpid(sender, nullptr, 0) < 0 && errno == EINTR) {
  }
}
#endif

TEST(AbortCatch, AnAbortInTheCallLeavesTheProcessRunning) {
  int calls_made = 0;
  EXPECT_TRUE(returns_without_abort(returns, &calls_made));
  EXPECT_FALSE(returns_without_abort(aborts, &calls_made));
  // Caught again after a first catch: the jump back leaves the signal unblocked.
  EXPECT_FALSE(returns_without_abort(aborts, &calls_made));
  EXPECT_TRUE(returns_without_abort(returns, &calls_made));
  EXPECT_EQ(calls_made, 4);
}

#ifdef _WIN32
const auto ENDED_FAST = ::testing::ExitedWithCode(static_cast<int>(0xC0000409));
// The C runtime's abort() ends the process with status 3 when nothing catches it.
const auto ABORTED = ::testing::ExitedWithCode(3);
#else
const auto ENDED_FAST = ::testing::KilledBySignal(SIGABRT);
const auto ABORTED = ::testing::KilledBySignal(SIGABRT);
#endif

TEST(AbortCatch, CatchesNothingOutsideTheCallNorTheProgramsOwnEnd) {
  // The handler the program had before is back once the call is over.
  EXPECT_EXIT(
      {
        without_core_file();
        int calls_made = 0;
        returns_without_abort(aborts, &calls_made);
        std::abort();
      },
      ABORTED, "");
  EXPECT_EXIT(
      {
        without_core_file();
        returns_without_abort([](void* /*context*/) { fail_fast("the program's own end\n"); },
                              nullptr);
      },
      ENDED_FAST, "^the program's own end\n");
}

TEST(AbortCatch, ACatchStartedWithinTheCallEndsTheProcess) {
  // The inner catch would take over the outer one's handler and jump target.
  EXPECT_EXIT(
      {
        without_core_file();
        returns_without_abort(
            [](void* /*context*/) { returns_without_abort([](void* /*context*/) {}, nullptr); },
            nullptr);
      },
      ENDED_FAST, "was called while a call it runs was still running\n");
}

TEST(AbortCatch, ASigabrtFromAnotherProcessEndsTheProcessAsWithoutTheCatch) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows gives no other process a way to raise SIGABRT in this one, and the C "
                  "runtime tells a handler no sender: every SIGABRT there is the process's own";
#else
  EXPECT_EXIT(
      {
        without_core_file();
        returns_without_abort(takes_sigabrt_from_another_process, nullptr);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGABRT), "");
  // Sent by the process to itself, the signal is its own abort.
  int calls_made = 0;
  EXPECT_FALSE(returns_without_abort(
      [](void* context) {
        ++*static_cast<int*>(context);
        ::kill(::getpid(), SIGABRT);
      },
      &calls_made));
  EXPECT_EQ(calls_made, 1);
#endif
}

}  // namespace
}  // namespace korvastel::platform
