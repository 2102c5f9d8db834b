// check as users of other checksum tools expect it: the digest decides, only the lines that are
// not OK when asked, lists from standard input and pipes, names under another folder, lists
// kept away from their collections, and lists made on Windows by earlier releases.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "list_fixtures.h"
#include "reference_sha1.h"
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

const std::string SUMMARY = "korvastel-hash-list: ";

// The same disc as two dumps: 3,992 more zero bytes in front of theirs, and a zero lead-out of
// its own in mine.
const std::string DATA = std::string("\x01\x02\x03\x04\0\0\0\0\x05\x06\x07\x08", 12);
const std::string THEIRS = std::string(4000, '\0') + DATA;                     // start +1000
const std::string MINE = std::string(8, '\0') + DATA + std::string(16, '\0');  // start +2

TEST(ListCheck, TheSameDataAfterAnotherLeadInIsOkAndSaysBothStarts) {
  ScratchFolder scratch;
  const std::string digest = sha1_hex(DATA);
  scratch.write_file("disc.img", MINE);
  scratch.write_file("other.img", image_bytes(4));
  // Their list: their dump's start; another disc whose digest is not mine; one I do not have.
  scratch.write_file("theirs.list", OPENING + digest + "  +1000  disc.img\n" + digest +
                                        "  +0  other.img\n" + digest + "  +2  gone.img\n" +
                                        closing(3));
  const Outcome checked = run_list({"check", "theirs.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 1);
  EXPECT_EQ(checked.standard_output,
            "disc.img: OK, start +2 (listed +1000)\nother.img: DIFFERS\ngone.img: MISSING\n");
  EXPECT_EQ(checked.standard_error,
            SUMMARY + "theirs.list: 3 images: 1 OK, 1 DIFFERS, 1 MISSING, 0 FAILED\n");

  // Alone it is all well; and the same start says nothing more.
  scratch.write_file("one.list", OPENING + digest + "  +1000  disc.img\n" + digest +
                                     "  +2  disc.img\n" + closing(2));
  const Outcome alone = run_list({"check", "one.list"}, scratch.path());
  EXPECT_EQ(alone.exit_status, 0) << alone.standard_error;
  EXPECT_EQ(alone.standard_output, "disc.img: OK, start +2 (listed +1000)\ndisc.img: OK\n");
}

TEST(ListCheck, QuietPrintsOnlyTheLinesThatAreNotOk) {
  ScratchFolder scratch;
  std::string list = OPENING;
  for (unsigned number = 1; number <= 5; ++number) {
    scratch.write_file(std::to_string(number) + ".img", image_bytes(number));
    list += image_line(number, std::to_string(number) + ".img");
  }
  list += image_line(6, "6.img");                // missing
  scratch.write_file("3.img", image_bytes(30));  // changed
  scratch.write_file("all.list", list + closing(6));
  for (const char* quiet : {"-q", "--quiet"}) {
    SCOPED_TRACE(quiet);
    const Outcome checked = run_list({"check", quiet, "all.list"}, scratch.path());
    EXPECT_EQ(checked.exit_status, 1);
    EXPECT_EQ(checked.standard_output, "3.img: DIFFERS\n6.img: MISSING\n");
    EXPECT_EQ(checked.standard_error,
              SUMMARY + "all.list: 6 images: 4 OK, 1 DIFFERS, 1 MISSING, 0 FAILED\n");
  }
  scratch.write_file("ok.list", OPENING + image_line(1, "1.img") + closing(1));
  const Outcome quiet_ok = run_list({"check", "-q", "ok.list"}, scratch.path());
  EXPECT_EQ(quiet_ok.exit_status, 0);
  EXPECT_EQ(quiet_ok.standard_output, "");
}

TEST(ListCheck, AListFromStandardInputOrAPipeTakesNamesFromTheCurrentFolder) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/lists");
  std::filesystem::create_directories(scratch.path() + "/dumps");
  scratch.write_file("dumps/a.img", image_bytes(1));
  // Names relative to the folder the check runs in, not to where the list's text was kept.
  const std::string list = OPENING + image_line(1, "dumps/a.img") + closing(1);
  scratch.write_file("lists/dumps.list", list);
  const Outcome piped = run_tool({.arguments = {"check", "-"},
                                  .standard_input = StandardInput::pipe,
                                  .input = list,
                                  .tool = built_list_tool_path(),
                                  .working_directory = scratch.path()});
  EXPECT_EQ(piped.exit_status, 0) << piped.standard_error;
  EXPECT_EQ(piped.standard_output, "dumps/a.img: OK\n");
  EXPECT_EQ(piped.standard_error, SUMMARY + "-: 1 image: 1 OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n");

  // match reads it so too.
  const Outcome matched = run_tool({.arguments = {"match", "-", "dumps"},
                                    .standard_input = StandardInput::pipe,
                                    .input = list,
                                    .tool = built_list_tool_path(),
                                    .working_directory = scratch.path()});
  EXPECT_EQ(matched.exit_status, 0) << matched.standard_error;
  EXPECT_EQ(matched.standard_output, "dumps/a.img: MATCHES dumps/a.img\n");

  if (!TOOL_IS_WINDOWS) {
    // /dev/stdin names a pipe here: no folder of its own either.
    const Outcome named = run_tool({.arguments = {"check", "/dev/stdin"},
                                    .standard_input = StandardInput::pipe,
                                    .input = list,
                                    .tool = built_list_tool_path(),
                                    .working_directory = scratch.path()});
    EXPECT_EQ(named.exit_status, 0) << named.standard_error;
    EXPECT_EQ(named.standard_output, "dumps/a.img: OK\n");
    // A FIFO, as a shell's <(...) gives: the same.
    const std::string fifo = scratch.path() + "/lists/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Outcome through_fifo = run_tool({.arguments = {"check", "lists/fifo"},
                                           .input = list,
                                           .tool = built_list_tool_path(),
                                           .working_directory = scratch.path(),
                                           .fifo_to_feed = fifo});
    EXPECT_EQ(through_fifo.exit_status, 0) << through_fifo.standard_error;
    EXPECT_EQ(through_fifo.standard_output, "dumps/a.img: OK\n");
  }

  // Kept in its own folder, the same text looks its names up there, where they are not; --base
  // names the folder they are in.
  const Outcome kept = run_list({"check", "lists/dumps.list"}, scratch.path());
  EXPECT_EQ(kept.exit_status, 1);
  EXPECT_EQ(kept.standard_output, "dumps/a.img: MISSING\n");
  const Outcome based = run_list({"check", "--base", tool_path(scratch.path()), "dumps.list"},
                                 scratch.path() + "/lists");
  EXPECT_EQ(based.exit_status, 0) << based.standard_error;
  EXPECT_EQ(based.standard_output, "dumps/a.img: OK\n");
  const Outcome based_here = run_list({"check", "--base=.", "lists/dumps.list"}, scratch.path());
  EXPECT_EQ(based_here.standard_output, "dumps/a.img: OK\n");
}

TEST(ListCheck, AListMadeWithOutputChecksFromAnyFolderAndReplacesTheOldOneWhole) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/work/lists");
  std::filesystem::create_directories(scratch.path() + "/work/dumps/sub");
  std::filesystem::create_directories(scratch.path() + "/elsewhere");
  scratch.write_file("work/dumps/a.img", image_bytes(1));
  scratch.write_file("work/dumps/sub/b.img", image_bytes(2));
  scratch.write_file("work/lists/dumps.list", "the earlier list\n");
  for (const char* output : {"-o", "--output", "--output="}) {
    SCOPED_TRACE(output);
    std::vector<std::string> arguments{"make"};
    if (std::string(output).ends_with('=')) {
      arguments.push_back(std::string(output) + "lists/dumps.list");
    } else {
      arguments.insert(arguments.end(), {output, "lists/dumps.list"});
    }
    arguments.push_back("dumps");
    const Outcome made = run_list(arguments, scratch.path() + "/work");
    EXPECT_EQ(made.exit_status, 0) << made.standard_error;
    EXPECT_EQ(made.standard_output, "");
    // Relative to the list's folder, "/" between folders on every system.
    EXPECT_EQ(read_file(scratch.path() + "/work/lists/dumps.list"),
              OPENING + image_line(1, "../dumps/a.img") + image_line(2, "../dumps/sub/b.img") +
                  closing(2));
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path() + "/work/lists"),
                            std::filesystem::directory_iterator()),
              1);
  }
  const Outcome checked = run_list({"check", tool_path(scratch.path() + "/work/lists/dumps.list")},
                                   scratch.path() + "/elsewhere");
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
  EXPECT_EQ(checked.standard_output, "../dumps/a.img: OK\n../dumps/sub/b.img: OK\n");

  // A list that cannot be written leaves nothing, says why, and ends as any output that cannot
  // be written does.
  const Outcome nowhere =
      run_list({"make", "-o", "no folder/dumps.list", "dumps"}, scratch.path() + "/work");
  EXPECT_EQ(nowhere.exit_status, 3);  // the output could not be written
  EXPECT_TRUE(nowhere.standard_error.starts_with(
      "korvastel-hash-list: cannot write the list no folder/dumps.list: "))
      << nowhere.standard_error;
}

TEST(ListCheck, AnInterruptedMakeLeavesTheEarlierOutputAsItWas) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "a signal to Wine's process is not an interruption of the Windows program";
  }
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/dumps");
  // Enough to hash that the first lines are out long before the last: data, not zeros.
  for (unsigned number = 0; number < 16; ++number) {
    scratch.write_file("dumps/" + std::to_string(100 + number) + ".img",
                       image_bytes(number) + std::string(std::size_t{4} << 20, 'x'));
  }
  const std::string earlier = OPENING + image_line(1, "dumps/old.img") + closing(1);
  scratch.write_file("dumps.list", earlier);
  const pid_t make = ::fork();
  ASSERT_GE(make, 0);
  if (make == 0) {
    if (::chdir(scratch.path().c_str()) != 0) {
      ::_exit(127);
    }
    become_list_tool({"make", "-j1", "-o", "dumps.list", "dumps"});
  }
  // Interrupted once the new file beside the list holds its first image line.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const auto new_file_lines = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      if (entry.path().filename().string().starts_with(".dumps.list.")) {
        const std::string text = read_file(entry.path());
        return std::count(text.begin(), text.end(), '\n');
      }
    }
    return std::ptrdiff_t{0};
  };
  while (new_file_lines() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(make, SIGINT);
  int status = 0;
  ::waitpid(make, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "make ended before it could be interrupted";
  EXPECT_EQ(read_file(scratch.path() + "/dumps.list"), earlier);
}

TEST(ListCheck, AListMadeOnWindowsByAnEarlierReleaseChecksOnLinux) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Windows takes \\ as a separator itself";
  }
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/dumps/disc one");
  scratch.write_file("dumps/disc one/a.img", image_bytes(1));
  // A Linux name that holds a backslash is found as written.
  scratch.write_file("dumps/back\\slash.img", image_bytes(2));
  scratch.write_file("win.list", OPENING + image_line(1, "dumps\\disc one\\a.img") +
                                     image_line(2, "dumps/back\\slash.img") +
                                     image_line(3, "dumps\\gone.img") + closing(3));
  const Outcome checked = run_list({"check", "win.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 1);
  EXPECT_EQ(checked.standard_output,
            "dumps\\disc one\\a.img: OK\ndumps/back\\slash.img: OK\ndumps\\gone.img: MISSING\n");
}

}  // namespace
}  // namespace korvastel::testing
