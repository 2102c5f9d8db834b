// The harness itself: a case whose tool never starts fails at once with the reason, and no child
// the harness started outlives the case.
#include "tool_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace korvastel::testing {
namespace {

// True when the test process has no child left, running or waiting to be reaped.
bool no_child_left() {
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Runs `invocation`, which must fail before the tool starts, with `reason`, and leave no child.
void expect_no_start(const Invocation& invocation, const std::string& reason) {
  try {
    run_tool(invocation);
    ADD_FAILURE() << "the run did not fail";
  } catch (const std::runtime_error& failure) {
    EXPECT_EQ(std::string(failure.what()), "test harness: the tool did not start: " + reason);
  }
  EXPECT_TRUE(no_child_left());
}

TEST(ToolRunner, ACaseWhoseWorkingFolderIsMissingFailsAtOnceSayingWhy) {
  ScratchFolder folder;
  expect_no_start({.working_directory = folder.path() + "/missing"},
                  "could not enter the working folder (error 2)");
}

TEST(ToolRunner, ACaseWhoseToolIsMissingFailsAtOnceSayingWhy) {
  if (TOOL_IS_WINDOWS || TOOL_IS_EMULATED) {
    GTEST_SKIP() << "under Wine or an emulator the harness starts that program, which then "
                    "looks for the tool itself: the harness's own start does not fail";
  }
  ScratchFolder folder;
  expect_no_start({.tool = folder.path() + "/missing-tool"},
                  "could not start the tool (execve failed) (error 2)");
}

TEST(ToolRunner, EndsAHelperThatTheToolNeverServed) {
  // Two arguments: the tool refuses them without opening the FIFO, whose writer would wait in
  // open() for ever.
  ScratchFolder folder;
  const std::string fifo = folder.path() + "/image.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Outcome outcome = run_tool({.arguments = {tool_path(fifo), tool_path(fifo)},
                                    .input = "\x01\x02\x03\x04",
                                    .fifo_to_feed = fifo});
  EXPECT_EQ(outcome.exit_status, 101);
  EXPECT_TRUE(no_child_left());
}

}  // namespace
}  // namespace korvastel::testing
