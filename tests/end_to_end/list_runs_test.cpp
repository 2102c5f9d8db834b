// Whole runs of the collection program: every line of a list checked, the same list from any
// number of workers, an interrupted make, and the statuses of wrong use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "list_fixtures.h"
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

// Drives make and check over whole lists and compares status, output and errors, mostly to the
// last byte. Lists are built from OPENING, image_line and closing, so a case can drop or alter one
// part and leave the rest valid. The statuses keep three outcomes apart: 0 for a complete success,
// 1 for a run that met a bad image, line or list, and 2 for one refused before its work began. All
// but the interruption test go through run_list; that one forks the program itself because it
// needs the process id to signal.
TEST(List, CheckReadsEveryLineAsDataAndGoesOnPastBadOnes) {
  ScratchFolder scratch;
  scratch.write_file("one.img", image_bytes(1));
  scratch.write_file("two.img", image_bytes(2));
  const std::string one = image_line(1, "one.img");
  const std::string two = image_line(2, "two.img");
  const std::string one_crlf = one.substr(0, one.size() - 1) + "\r\n";
  const std::string two_unended = two.substr(0, two.size() - 1);
  std::string two_changed = two;
  // Swaps the first digit for another valid one, so the line stays well formed and just its digest
  // is wrong.
  two_changed[0] = two_changed[0] == '0' ? '1' : '0';
  const std::string summary_lead = "korvastel-hash-list: test.list: ";

  struct Case {
    const char* what;
    std::string list;
    int status;
    std::string output;
    std::string error;
  };
  const Case cases[] = {
      {"lines with CRLF, a blank line between, the last without a line feed",
       one_crlf + "\r\n\n   \n" + two_unended, 0, "one.img: OK\ntwo.img: OK\n",
       summary_lead + "2 images: 2 OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n"},
      {"a list made by this program, in CRLF, behind a byte-order mark",
       "\xEF\xBB\xBF" + OPENING + one_crlf + closing(1), 0, "one.img: OK\n",
       summary_lead + "1 image: 1 OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n"},
      // A shared list made to run commands in cmd: it is not a line of a list, and nothing runs.
      {"a tampered line between good ones",
       one + "0123\"&echo,INJECTED>C:\\out\\pwned2.txt&rem,\"  +1  C:\\dumps\\plain.img\n" + two, 1,
       "one.img: OK\ntwo.img: OK\n",
       "korvastel-hash-list: test.list:2: not a line of a list\n" + summary_lead +
           "2 images: 2 OK, 0 DIFFERS, 0 MISSING, 0 FAILED; 1 malformed line\n"},
      {"malformed lines: one space, no sign, a start with a leading zero, no name",
       std::string(40, 'a') + " +1 x.img\n" + std::string(40, 'a') + "  1  x.img\n" +
           std::string(40, 'a') + "  +01  x.img\n" + std::string(40, 'a') + "  +1  \n" + one,
       1, "one.img: OK\n",
       "korvastel-hash-list: test.list:1: not a line of a list\n"
       "korvastel-hash-list: test.list:2: not a line of a list\n"
       "korvastel-hash-list: test.list:3: not a line of a list\n"
       "korvastel-hash-list: test.list:4: not a line of a list\n" +
           summary_lead + "1 image: 1 OK, 0 DIFFERS, 0 MISSING, 0 FAILED; 4 malformed lines\n"},
      {"exactly one image differs", one + two_changed, 1, "one.img: OK\ntwo.img: DIFFERS\n",
       summary_lead + "2 images: 1 OK, 1 DIFFERS, 0 MISSING, 0 FAILED\n"},
      {"the same digest at another start: the same data after another lead-in",
       one.substr(0, 42) + "+9" + one.substr(44), 0, "one.img: OK, start +1 (listed +9)\n",
       summary_lead + "1 image: 1 OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n"},
      {"a list cut short: the opening without the closing count", OPENING + one + two, 1,
       "one.img: OK\ntwo.img: OK\n",
       "korvastel-hash-list: test.list: the list is cut short: its closing count of images is "
       "missing\n" +
           summary_lead + "2 images: 2 OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n"},
      {"a count that does not match", OPENING + one + closing(2), 1, "one.img: OK\n",
       "korvastel-hash-list: test.list: the list closes with a count of 2 images but holds 1\n" +
           summary_lead + "1 image: 1 OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n"},
      {"an empty list", "", 1, "",
       "korvastel-hash-list: test.list: the list holds no image: nothing was checked\n" +
           summary_lead + "0 images: 0 OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.write_file("test.list", c.list);
    // Exact comparison of both streams also shows that results stay on standard output and
    // complaints on standard error.
    const Outcome outcome = run_list({"check", "test.list"}, scratch.path());
    EXPECT_EQ(outcome.exit_status, c.status);
    EXPECT_EQ(outcome.standard_output, c.output);
    EXPECT_EQ(outcome.standard_error, c.error);
  }
}

TEST(List, TheSameListFromOneWorkerAndFromMany) {
  ScratchFolder scratch;
  std::string expected = OPENING;
  std::vector<std::string> lines;
  // Images of very different sizes, so that the many workers finish out of order.
  for (unsigned number = 0; number < 40; ++number) {
    std::string folder = "d";
    folder += std::to_string(number % 4);
    const std::string name = folder + "/image " + std::to_string(number) + ".img";
    // Repeated for each image; a folder that already exists is no error.
    std::filesystem::create_directories(scratch.path() + "/" + folder);
    // Numbers 0, 7, 14, 21, 28 and 35 get 3 MiB more, so image 0 is likely to finish after its
    // small neighbours when there are eight workers.
    const std::size_t padding = number % 7 == 0 ? std::size_t{3} << 20 : 0;
    scratch.write_file(name, image_bytes(number) + std::string(padding, '\0'));
    std::string shown = name;
    // make names what it finds under the folder as it was given, here a dot.
    shown.insert(0, "./");
    lines.push_back(image_line(number, shown));
  }
  // Orders by name alone. The search starts at 42, past the two spaces after the digest, and so
  // finds those before the name whatever the width of the start. Names compare as text:
  // "./d2/image 10.img" comes before "./d2/image 2.img".
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(a.find("  ", 42)) < b.substr(b.find("  ", 42));
  });
  for (const std::string& line : lines) {
    expected += line;
  }
  expected += closing(lines.size());
  // Both runs are held to the computed list, not to each other, so an error common to both would
  // show.
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(jobs);
    const Outcome made = run_list({"make", "--jobs", jobs, "."}, scratch.path());
    EXPECT_EQ(made.exit_status, 0) << made.standard_error;
    EXPECT_EQ(made.standard_output, expected);
  }
}

TEST(List, AnInterruptedMakeLeavesAListThatDoesNotCheckAsComplete) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "a signal to Wine's process is not an interruption of the Windows program";
  }
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/dumps").c_str(), 0755), 0);
  // Enough to hash that one worker is still busy when the first lines are out: data, not zeros,
  // which the hasher only counts.
  for (unsigned number = 0; number < 16; ++number) {
    // Counting from 100 gives every name three digits, so the order by name is the order by
    // number. The 16 images come to a little over 64 MiB.
    scratch.write_file("dumps/" + std::to_string(100 + number) + ".img",
                       image_bytes(number) + std::string(std::size_t{4} << 20, 'x'));
  }
  const std::string list = scratch.path() + "/dumps.list";
  const pid_t make = ::fork();
  ASSERT_GE(make, 0);
  // The child leaves through _exit or by becoming the tool; returning would run the rest of the
  // suite a second time.
  if (make == 0) {
    const int output = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(output, 1);
    if (::chdir(scratch.path().c_str()) != 0) {
      ::_exit(127);
    }
    become_list_tool({"make", "--jobs", "1", "dumps"});
  }
  // Interrupted once its first image line is out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The opening is one line, so two line feeds mean that the first image line is out as well.
  const auto lines_out = [&] {
    const std::string text = read_file(list);
    return std::count(text.begin(), text.end(), '\n');
  };
  // The deadline keeps a make that writes nothing from hanging the suite; the signal is then sent
  // all the same.
  while (lines_out() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(make, SIGINT);
  int status = 0;
  ::waitpid(make, &status, 0);
  // If make had already finished, the signal would reach a process not yet reaped and do nothing,
  // and the status would be a normal exit.
  ASSERT_TRUE(WIFSIGNALED(status)) << "make ended before it could be interrupted";
  const std::string partial = read_file(list);
  ASSERT_TRUE(partial.starts_with(OPENING)) << partial;
  // Lines must go out whole: half a line would be reported as malformed instead of the list simply
  // being short.
  EXPECT_TRUE(partial.ends_with('\n')) << "a line was cut: " << partial;

  const Outcome checked = run_list({"check", "dumps.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 1);
  // Searched for, not compared whole, because the number of images in the summary depends on when
  // the signal arrived.
  EXPECT_NE(checked.standard_error.find(
                "dumps.list: the list is cut short: its closing count of images is missing\n"),
            std::string::npos)
      << checked.standard_error;
}

TEST(List, WrongUseEndsWithStatus2) {
  ScratchFolder scratch;
  const std::string& usage = LIST_USAGE;
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // No file named here exists. A missing input to make gives status 1, so status 2 shows that the
  // words were refused before any file was looked for.
  const Case cases[] = {
      {{}, "korvastel-hash-list: make, check, match or update?\n" + usage},
      {{"list", "x"},
       "korvastel-hash-list: unknown command list: make, check, match or update?\n" + usage},
      {{"make"}, "korvastel-hash-list: make needs a file or folder\n" + usage},
      {{"check"}, "korvastel-hash-list: check needs a list\n" + usage},
      {{"make", "-r", "x"}, "korvastel-hash-list: unknown option -r\n" + usage},
      {{"check", "--name", "*", "x"}, "korvastel-hash-list: unknown option --name\n" + usage},
      {{"make", "--jobs", "0", "x"},
       "korvastel-hash-list: --jobs takes a number of workers from 1 to 1024, not 0\n" + usage},
  };
  for (const Case& c : cases) {
    // front() on an empty vector is undefined, and the first case has no arguments.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    const Outcome outcome = run_list(c.arguments, scratch.path());
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_EQ(outcome.standard_output, "");
    EXPECT_EQ(outcome.standard_error, c.error);
  }
}

// Options come before the first name: after it, a word led by - is a name like any other.
TEST(List, AnOptionAfterTheFirstNameIsAName) {
  ScratchFolder scratch;
  const Outcome outcome = run_list({"make", "x", "--jobs"}, scratch.path());
  EXPECT_EQ(outcome.exit_status, 1);
  // The end of the message is the same for both names; the system's wording differs by platform.
  const std::string missing =
      ": FAILED: could not read the input: " +
      std::string(TOOL_IS_WINDOWS ? R"(error 2 (not found): "File not found.")"
                                  : R"(error 2 (not found): "No such file or directory")") +
      "\n";
  // The list is still closed properly, with a count of 0: failed images are left out, not counted.
  EXPECT_EQ(outcome.standard_output, OPENING + closing(0));
  // Reported in order of name, not as given: "-" sorts before "x".
  EXPECT_EQ(outcome.standard_error, "--jobs" + missing + "x" + missing);
}

// A list named on the command line that cannot be read ends the run before anything is checked.
TEST(List, AListThatCannotBeReadEndsWithStatus2) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/folder").c_str(), 0755), 0);
  // A folder and a missing file fail with different system errors, but both must end the run in
  // the same way.
  const std::pair<const char*, std::string> cases[] = {
      {"folder", TOOL_IS_WINDOWS ? R"(error 5 (permission denied): "Access denied.")"
                                 : R"(error 21 (is a directory): "Is a directory")"},
      {"missing.list", TOOL_IS_WINDOWS ? R"(error 2 (not found): "File not found.")"
                                       : R"(error 2 (not found): "No such file or directory")"},
  };
  for (const auto& [list, error] : cases) {
    SCOPED_TRACE(list);
    const Outcome outcome = run_list({"check", list}, scratch.path());
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_EQ(outcome.standard_output, "");
    // The whole of standard error is this one line, so no summary follows a list that was not
    // read.
    EXPECT_EQ(outcome.standard_error, "korvastel-hash-list: cannot read the list " +
                                          std::string(list) +
                                          ": could not read the input: " + error + "\n");
  }
}

}  // namespace
}  // namespace korvastel::testing
