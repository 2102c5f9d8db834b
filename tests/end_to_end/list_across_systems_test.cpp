// A list made on Windows checks on Linux, and one made on Linux checks on Windows: run in the
// suite against the Windows programs, with the Linux program of the release build beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "list_fixtures.h"
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

TEST(ListAcrossSystems, AListMadeOnOneSystemChecksOnTheOther) {
#ifndef KORVASTEL_LINUX_LIST_TOOL
  GTEST_SKIP() << "needs both programs: runs in the suite against the Windows build "
                  "(windows-wine), with the release build's Linux program";
#else
  const std::string linux_tool = KORVASTEL_LINUX_LIST_TOOL;
  if (::access(linux_tool.c_str(), X_OK) != 0) {
    GTEST_SKIP() << "no Linux program at " << linux_tool << ": build the release preset first";
  }
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/dumps/disc one");
  std::filesystem::create_directories(scratch.path() + "/lists");
  scratch.write_file("dumps/disc one/a.img", image_bytes(1));
  scratch.write_file("dumps/b.img", image_bytes(2));
  const std::string expected = OPENING + image_line(2, "../dumps/b.img") +
                               image_line(1, "../dumps/disc one/a.img") + closing(2);
  const std::string checked = "../dumps/b.img: OK\n../dumps/disc one/a.img: OK\n";
  // Made on Windows, -o in a subfolder: the same bytes as Linux makes, "/" between folders.
  const Outcome made_on_windows =
      run_list({"make", "-o", "lists\\windows.list", "dumps"}, scratch.path());
  ASSERT_EQ(made_on_windows.exit_status, 0) << made_on_windows.standard_error;
  EXPECT_EQ(read_file(scratch.path() + "/lists/windows.list"), expected);
  const Outcome on_linux = run_tool({.arguments = {"check", "windows.list"},
                                     .tool = linux_tool,
                                     .working_directory = scratch.path() + "/lists",
                                     .native = true});
  EXPECT_EQ(on_linux.exit_status, 0) << on_linux.standard_error;
  EXPECT_EQ(on_linux.standard_output, checked);

  const Outcome made_on_linux = run_tool({.arguments = {"make", "-o", "lists/linux.list", "dumps"},
                                          .tool = linux_tool,
                                          .working_directory = scratch.path(),
                                          .native = true});
  ASSERT_EQ(made_on_linux.exit_status, 0) << made_on_linux.standard_error;
  EXPECT_EQ(read_file(scratch.path() + "/lists/linux.list"), expected);
  const Outcome on_windows = run_list({"check", "linux.list"}, scratch.path() + "/lists");
  EXPECT_EQ(on_windows.exit_status, 0) << on_windows.standard_error;
  EXPECT_EQ(on_windows.standard_output, checked);
#endif
}

}  // namespace
}  // namespace korvastel::testing
