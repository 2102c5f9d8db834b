// The conventions of other checksum tools: --help, --version, the forms of -j and -o, and the
// line of progress on a terminal, never elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "list_fixtures.h"
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

// Runs the built list program and compares its status and both of its streams with expected text.
// Most tests go through run_list, which hands back an Outcome. The terminal test goes through
// run_on_terminal, which puts standard error on a pseudo-terminal and standard output in a file.
// write_collection lays out the images that both progress tests count. Tests that need files make
// their own ScratchFolder, so they can run in any order.
TEST(ListOptions, HelpAndVersionGoToStandardOutput) {
  // The first element spells out its type because the braced list takes its element type from
  // there; the bare braces after it then convert.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"check", "--help"}, {"make", "-h", "x"}}) {
    SCOPED_TRACE(arguments.front());
    const Outcome help = run_list(arguments);
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_EQ(help.standard_error, "");
    // ASSERT, not EXPECT: the loop below dereferences the optional.
    ASSERT_TRUE(help.standard_output.has_value());
    // Every command and every option is in it.
    for (const char* word :
         {"korvastel-hash-list make", "korvastel-hash-list check", "korvastel-hash-list match",
          "korvastel-hash-list update", "--jobs=N", "-j,", "--name=PATTERN", "--output=LIST", "-o,",
          "--base=FOLDER", "--quiet", "--all", "--progress", "--no-progress", "--version"}) {
      EXPECT_NE(help.standard_output->find(word), std::string::npos) << word;
    }
  }
  for (const char* version : {"--version", "-V"}) {
    const Outcome shown = run_list({version});
    EXPECT_EQ(shown.exit_status, 0);
    EXPECT_EQ(shown.standard_output, "korvastel-hash-list " KORVASTEL_RELEASE_VERSION "\n");
    EXPECT_EQ(shown.standard_error, "");
  }
}

TEST(ListOptions, JobsAndOutputTakeTheirValueInEitherWord) {
  ScratchFolder scratch;
  scratch.write_file("a.img", image_bytes(1));
  const std::string list = OPENING + image_line(1, "a.img") + closing(1);
  for (const std::vector<std::string>& jobs :
       {std::vector<std::string>{"-j2"}, {"-j", "2"}, {"--jobs=2"}, {"--jobs", "2"}}) {
    SCOPED_TRACE(jobs.front());
    std::vector<std::string> arguments{"make"};
    // The value is one word or two, so the words are spliced in after the command and before the
    // file name, where options still count as options.
    arguments.insert(arguments.end(), jobs.begin(), jobs.end());
    arguments.push_back("a.img");
    const Outcome made = run_list(arguments, scratch.path());
    EXPECT_EQ(made.exit_status, 0) << made.standard_error;
    EXPECT_EQ(made.standard_output, list);
  }
  // Everything after -o in the same word is the file name, here a.list, taken from the working
  // directory.
  const Outcome attached = run_list({"make", "-oa.list", "a.img"}, scratch.path());
  EXPECT_EQ(attached.exit_status, 0) << attached.standard_error;
  EXPECT_EQ(read_file(scratch.path() + "/a.list"), list);
}

TEST(ListOptions, JobsOutsideOneTo1024AreWrongUse) {
  ScratchFolder scratch;
  scratch.write_file("a.img", image_bytes(1));
  // 0 and 1025 lie just outside the range; the other two are an empty value and one that is no
  // number.
  for (const char* wrong : {"-j0", "--jobs=", "--jobs=1025", "-jx"}) {
    SCOPED_TRACE(wrong);
    const Outcome refused = run_list({"make", wrong, "a.img"}, scratch.path());
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_TRUE(refused.standard_error.starts_with(
        "korvastel-hash-list: --jobs takes a number of workers from 1 to 1024, not "))
        << refused.standard_error;
  }
}

TEST(ListOptions, OneCommandsOptionsAreUnknownToAnother) {
  ScratchFolder scratch;
  scratch.write_file("a.img", image_bytes(1));
  // a.list is not written, yet the error must open with the unknown option, so the option has to
  // be refused before the list is missed.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"check", "-o", "x", "a.list"},
        {"make", "--quiet", "a.img"},
        {"make", "--all", "a.img"},
        {"check", "--all", "a.list"},
        {"make", "--base", ".", "a.img"}}) {
    SCOPED_TRACE(arguments[1]);
    const Outcome refused = run_list(arguments, scratch.path());
    EXPECT_EQ(refused.exit_status, 2);
    // The option is the second word of every case; a new case must keep it there.
    EXPECT_TRUE(refused.standard_error.starts_with("korvastel-hash-list: unknown option " +
                                                   arguments[1] + "\n"))
        << refused.standard_error;
  }
}

// Runs the list program with standard error on a pseudo-terminal and its output into `output`;
// returns what the terminal showed.
std::string run_on_terminal(const std::vector<std::string>& arguments,
                            const std::string& working_directory, const std::string& output) {
  int terminal = -1;
  winsize size{};
  // A fixed size keeps the drawn line independent of the terminal the suite runs in.
  size.ws_col = 100;
  size.ws_row = 24;
  // The child starts with the terminal as descriptors 0, 1 and 2. It replaces 0 and 1 below and
  // leaves 2, so what the parent reads is standard error alone.
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (child < 0) {
    // The text takes the place of what was shown, so the caller's expectation fails and prints it.
    return "forkpty failed";
  }
  if (child == 0) {
    // Opened before the chdir, so a relative path would be taken from the caller's folder.
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (out < 0 || nothing < 0 || ::dup2(out, 1) < 0 || ::dup2(nothing, 0) < 0 ||
        ::chdir(working_directory.c_str()) != 0) {
      ::_exit(127);
    }
    become_list_tool(arguments);
  }
  std::string shown;
  char buffer[4096];
  // The terminal is drained before waitpid: a program blocked on a full terminal would otherwise
  // never end.
  for (;;) {
    const ssize_t count = ::read(terminal, buffer, sizeof buffer);
    if (count > 0) {
      shown.append(buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program has ended and closed its side
    }
  }
  ::close(terminal);
  // The child is reaped but its status is dropped, so callers can judge the run by its text and
  // output file alone.
  int status = 0;
  ::waitpid(child, &status, 0);
  return shown;
}

// Three images of 1 MiB in dumps/.
void write_collection(const ScratchFolder& scratch) {
  std::filesystem::create_directories(scratch.path() + "/dumps");
  for (unsigned number = 1; number <= 3; ++number) {
    const std::string name = "dumps/" + std::to_string(number) + ".img";
    // The padding is 1048576 bytes, a multiple of 4, so it does not upset the length rule. Three
    // of them make the 3.0 MiB that the progress line shows.
    scratch.write_file(name, image_bytes(number) + std::string(std::size_t{1} << 20, 'x'));
  }
}

TEST(ListOptions, ProgressShowsOnATerminal) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine gives the Windows program a pseudo-terminal as a pipe, not as a "
                    "console, so its console calls cannot be seen here";
  }
  ScratchFolder scratch;
  write_collection(scratch);
  const std::string output = scratch.path() + "/out.list";
  // No --progress here: the terminal alone must turn it on.
  const std::string shown = run_on_terminal({"make", "dumps"}, scratch.path(), output);
  // Drawn in place from the start, with the images and bytes of all, then cleared.
  EXPECT_TRUE(shown.starts_with("\r0/3 images, 0 B/")) << shown;
  EXPECT_NE(shown.find("/3 images, "), std::string::npos) << shown;
  EXPECT_NE(shown.find("3.0 MiB, "), std::string::npos) << shown;
  // The carriage return goes back to the first column and the escape sequence erases to the end of
  // the line.
  EXPECT_TRUE(shown.ends_with("\r\x1b[K")) << shown;
  // A line feed would leave a drawn line behind on the screen.
  EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
  // The list itself is untouched by it.
  const std::string made = read_file(output);
  EXPECT_TRUE(made.starts_with(OPENING) && made.ends_with(closing(3))) << made;

  // Copied under its own name because the next run truncates out.list.
  scratch.write_file("dumps.list", made);
  const std::string refused =
      run_on_terminal({"check", "--no-progress", "dumps.list"}, scratch.path(), output);
  // The terminal turns the line feed into CRLF. Equality with the bare summary shows that no
  // progress was drawn.
  EXPECT_EQ(refused,
            "korvastel-hash-list: dumps.list: 3 images: 3 OK, 0 DIFFERS, 0 MISSING, 0 FAILED\r\n");
}

TEST(ListOptions, NoProgressWhereStandardErrorIsNoTerminalUnlessAskedFor) {
  ScratchFolder scratch;
  write_collection(scratch);
  const Outcome made = run_list({"make", "-o", "dumps.list", "dumps"}, scratch.path());
  // With -o the list goes to a file, and on a pipe nothing at all is left for standard error.
  EXPECT_EQ(made.standard_error, "");
  const Outcome piped = run_list({"check", "dumps.list"}, scratch.path());
  EXPECT_EQ(piped.standard_error,
            "korvastel-hash-list: dumps.list: 3 images: 3 OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n");
  const Outcome forced = run_list({"check", "--progress", "dumps.list"}, scratch.path());
  // The first drawing comes before any size is known, hence a total of 0 B.
  EXPECT_TRUE(forced.standard_error.starts_with("\r0/3 images, 0 B/0 B, "))
      << forced.standard_error;
  // Drawn again once the sizes are added up.
  EXPECT_NE(forced.standard_error.find("\r0/3 images, 0 B/3.0 MiB, "), std::string::npos)
      << forced.standard_error;
  // Progress must not leak into the results, even when forced.
  EXPECT_EQ(forced.standard_output, "dumps/1.img: OK\ndumps/2.img: OK\ndumps/3.img: OK\n");
}

}  // namespace
}  // namespace korvastel::testing
