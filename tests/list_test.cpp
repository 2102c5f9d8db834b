// The built korvastel-hash-list, run as a user would run it over collections of images.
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

// The names the issue's users had trouble with: each is a file in one folder, hashed, listed and
// checked by name, never expanded.
struct HostileName {
  std::string name;
  bool linux_only;  // a name Windows cannot hold
};
// A row's position, counted from 1, is the number of its image. The run at the end of the test
// relies on this with 1 for a%OS%.img and 10 for -h.img, so a row added above either of them
// changes the number needed there.
const HostileName HOSTILE_NAMES[] = {
    {"a%OS%.img", false},                     // cmd expands %OS% into Windows_NT
    {"aWindows_NT.img", false},               // what a%OS% would wrongly become
    {"50%.img", false},                       // a single percent sign
    {"bang!.img", false},                     // delayed expansion
    {"caret^.img", false},                    // cmd's escape
    {"amp&echo.img", false},                  // cmd's command separator
    {"\xce\xa9mega.img", false},              // Ω, best-fitted to O by a code page
    {"\xe6\x97\xa5\xe6\x9c\xac.img", false},  // 日本, which becomes ??, a wildcard
    {"\xff\xfe not utf-8.img", true},         // Linux keeps a name's bytes as they are
    {"-h.img", false},                        // a name that looks like an option
    {"two  spaces.img", false},               // the list's own separator inside a name
    {"star*.img", true},                      // a wildcard in a name, on Linux only
};

// The expected list is worked out here, compared with what make prints, and then itself given to
// check. A fault in make therefore cannot hide one in check.
TEST(List, HostileNamesAreListedAndCheckedAsTheyAre) {
  ScratchFolder scratch;
  const std::string folder = scratch.path() + "/dumps";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::vector<std::string> lines;
  unsigned number = 0;
  for (const HostileName& hostile : HOSTILE_NAMES) {
    ++number;  // the row's own, whatever rows are left out
    if (hostile.linux_only && TOOL_IS_WINDOWS) {
      continue;
    }
    scratch.write_file("dumps/" + hostile.name, image_bytes(number));
    lines.push_back(image_line(number, "dumps/" + hostile.name));
  }
  // Orders the lines by name. The digest takes 40 characters and its separator two, so a search
  // from 42, where the start's + stands, finds the separator before the name. A search from 0
  // would stop at the one before the start and sort by start first. std::string compares as
  // unsigned bytes, so the names beginning with \xce or \xe6 come after the ASCII ones.
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(a.find("  ", 42)) < b.substr(b.find("  ", 42));
  });
  std::string expected = OPENING;
  for (const std::string& line : lines) {
    expected += line;
  }
  expected += closing(lines.size());

  // Run from the scratch folder with a relative argument, so the listed names begin with dumps/,
  // as the expected lines do.
  const Outcome made = run_list({"make", "dumps"}, scratch.path());
  EXPECT_EQ(made.exit_status, 0) << made.standard_error;
  EXPECT_EQ(made.standard_output, expected);
  EXPECT_EQ(made.standard_error, "");
  scratch.write_file("dumps.list", expected);

  const Outcome checked = run_list({"check", "dumps.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
  std::string verdicts;
  for (const std::string& line : lines) {
    // Skips two separators, not more, so that the double space inside "two  spaces.img" stays part
    // of the name. With a start of +1 the separators are at 40 and 44 and the name begins at 46;
    // the length then drops the line feed.
    const std::size_t name = line.find("  ", line.find("  ") + 2) + 2;
    verdicts += line.substr(name, line.size() - name - 1) + ": OK\n";
  }
  // Verdicts come in the order of the list's lines and go to standard output; the summary goes to
  // standard error.
  EXPECT_EQ(checked.standard_output, verdicts);
  EXPECT_EQ(checked.standard_error,
            "korvastel-hash-list: dumps.list: " + std::to_string(lines.size()) + " images: " +
                std::to_string(lines.size()) + " OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n");

  // Named one by one rather than found: a leading - after "--" is a name too.
  const Outcome named = run_list({"make", "--", "-h.img", "a%OS%.img"}, folder);
  EXPECT_EQ(named.exit_status, 0) << named.standard_error;
  // This run works inside the folder, so the names carry no dumps/ in front.
  EXPECT_EQ(named.standard_output,
            OPENING + image_line(10, "-h.img") + image_line(1, "a%OS%.img") + closing(2));
}

TEST(List, ANameOver4KiBIsListedAndChecked) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine hands a path to Linux whole, which takes at most PATH_MAX bytes";
  }
  // Folders of 200 bytes a step, built one step at a time, past what a path may be in one call.
  ScratchFolder scratch;
  const std::string component(200, 'd');
  // Holds an open descriptor for each level: the scratch folder first, then deep, then the long
  // components. Each new folder is made and opened relative to the last one, so no call here is
  // given the whole path.
  std::vector<int> folders{::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY)};
  std::string name = "deep";
  ASSERT_EQ(::mkdirat(folders.back(), "deep", 0755), 0);
  folders.push_back(::openat(folders.back(), "deep", O_RDONLY | O_DIRECTORY));
  // On Linux PATH_MAX is 4096. The name starts at 4 bytes and grows by 201 a step, a slash and 200
  // letters, so the loop ends after 21 steps with 4225 bytes.
  while (name.size() <= PATH_MAX) {
    ASSERT_EQ(::mkdirat(folders.back(), component.c_str(), 0755), 0);
    folders.push_back(::openat(folders.back(), component.c_str(), O_RDONLY | O_DIRECTORY));
    name += "/" + component;
  }
  const std::string bytes = image_bytes(7);
  const int file = ::openat(folders.back(), "image.img", O_WRONLY | O_CREAT, 0644);
  // Image 7 is one zero sample and one non-zero sample, 8 bytes in all, so its line carries the
  // start +1.
  ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(file);
  name += "/image.img";

  // Found by the walk, the folders followed a step at a time where the path grows too long.
  const std::string expected_line = image_line(7, name);
  // Several workers are asked for, so the long path is also handled when the hashing may be shared
  // out.
  const Outcome made = run_list({"make", "--jobs", "4", "deep"}, scratch.path());
  EXPECT_EQ(made.exit_status, 0) << made.standard_error;
  EXPECT_EQ(made.standard_output, OPENING + expected_line + closing(1));
  // Leaves out the opening and closing lines and puts a blank CRLF line on either side of the
  // entry. The expected status 0 shows that such a list needs no count and that blank lines are no
  // fault.
  scratch.write_file("deep.list", "\r\n" + expected_line + "\r\n");
  const Outcome checked = run_list({"check", "--jobs", "4", "deep.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
  EXPECT_EQ(checked.standard_output, name + ": OK\n");

  ::unlinkat(folders.back(), "image.img", 0);
  // Removes the folders from the deepest up, since AT_REMOVEDIR takes only an empty one, and
  // through the parent's descriptor, since the full path is too long for one call. Index 0 is the
  // scratch folder itself, so the loop stops before it.
  for (std::size_t depth = folders.size() - 1; depth > 0; --depth) {
    ::close(folders[depth]);
    ::unlinkat(folders[depth - 1], depth == 1 ? "deep" : component.c_str(), AT_REMOVEDIR);
  }
  ::close(folders.front());
}

TEST(List, CheckReadsEveryLineAsDataAndGoesOnPastBadOnes) {
  ScratchFolder scratch;
  scratch.write_file("one.img", image_bytes(1));
  scratch.write_file("two.img", image_bytes(2));
  const std::string one = image_line(1, "one.img");
  const std::string two = image_line(2, "two.img");
  // Swaps the line feed for CRLF; the digest, start and name stay as they were.
  const std::string one_crlf = one.substr(0, one.size() - 1) + "\r\n";
  const std::string two_unended = two.substr(0, two.size() - 1);
  std::string two_changed = two;
  // Picks another valid hex digit, so the line stays well formed and the image must come out as
  // DIFFERS rather than as a malformed line.
  two_changed[0] = two_changed[0] == '0' ? '1' : '0';
  const std::string summary_lead = "korvastel-hash-list: test.list: ";

  // One list and the whole outcome of checking it: output holds the verdicts, and error holds the
  // complaints about the list followed by the summary line.
  struct Case {
    const char* what;
    std::string list;
    int status;
    std::string output;
    std::string error;
  };
  // A malformed line, a differing image, a missing or wrong closing count and a list without
  // images each give status 1, yet the good lines still get their verdicts. Another start alone
  // keeps status 0: the row cuts the line at 42 and 44 to put +9 in place of +1 and leaves the
  // digest alone. Line numbers in the complaints count from 1.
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
    // The rows share one file name because the expected messages quote test.list.
    scratch.write_file("test.list", c.list);
    const Outcome outcome = run_list({"check", "test.list"}, scratch.path());
    EXPECT_EQ(outcome.exit_status, c.status);
    EXPECT_EQ(outcome.standard_output, c.output);
    EXPECT_EQ(outcome.standard_error, c.error);
  }
}

// The list sits in lists/ while the images are under dumps/ beside it. A list without the opening
// line must therefore have its names resolved against the folder check runs in, not the folder
// that holds the list.
TEST(List, AListMadeByTheEarlierScriptChecksFromWhereItWasMade) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/dumps").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((scratch.path() + "/lists").c_str(), 0755), 0);
  scratch.write_file("dumps/a b.img", image_bytes(4));
  scratch.write_file("dumps/c.img", image_bytes(5));
  // As `find dumps -name '*.img' -exec sh korvastel-hash-list.sh make {} + > lists/old.list`
  // wrote it: no opening or closing line, names relative to the folder make ran in.
  scratch.write_file("lists/old.list",
                     "4d6a6d4471271bb6e7c74e02fd552b80c2bb2fe6  +1  dumps/a b.img\n"
                     "1ee2d12b87a2134fd48885ade38122e792cbc1f3  +2  dumps/c.img\n");
  // Ties the literal lines to the files written above: image 4 has 4 % 3 = 1 zero sample in front
  // and image 5 has 2, hence +1 and +2. If image_bytes changes, the test stops here instead of
  // blaming the program.
  ASSERT_EQ(image_line(4, "dumps/a b.img"),
            "4d6a6d4471271bb6e7c74e02fd552b80c2bb2fe6  +1  dumps/a b.img\n");
  ASSERT_EQ(image_line(5, "dumps/c.img"),
            "1ee2d12b87a2134fd48885ade38122e792cbc1f3  +2  dumps/c.img\n");
  // The working folder is the scratch folder, the one the listed names are relative to.
  const Outcome outcome =
      run_list({"check", tool_path(scratch.path() + "/lists/old.list")}, scratch.path());
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(outcome.standard_output, "dumps/a b.img: OK\ndumps/c.img: OK\n");
}

// The counterpart to the earlier script's list: output of make, opening line included, is resolved
// against the folder that holds it, so a collection can move together with its list.
TEST(List, RelativeNamesOfAMadeListResolveAgainstItsOwnFolder) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/collection").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((scratch.path() + "/collection/dumps").c_str(), 0755), 0);
  scratch.write_file("collection/dumps/a.img", image_bytes(3));
  // Run inside collection, so the list names dumps/a.img and nothing of the path above it.
  const Outcome made = run_list({"make", "dumps"}, scratch.path() + "/collection");
  ASSERT_EQ(made.exit_status, 0) << made.standard_error;
  scratch.write_file("collection/dumps.list", *made.standard_output);
  // The collection moves, its list with it; the check runs from elsewhere.
  std::filesystem::rename(scratch.path() + "/collection", scratch.path() + "/moved");
  // The scratch folder has no dumps of its own, so the image is found only by way of moved/. The
  // verdict still prints the name as listed, without that prefix.
  const Outcome checked =
      run_list({"check", "moved" + std::string(1, SEPARATOR) + "dumps.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
  EXPECT_EQ(checked.standard_output, "dumps/a.img: OK\n");
}

// Two names lead nowhere, one for want of the file and one for want of its folder, and are
// MISSING. The other two exist but cannot be hashed, a folder and a file of 3 bytes, and are
// FAILED with the reason.
TEST(List, MissingOnlyWhenTheNameDoesNotExist) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/folder.img").c_str(), 0755), 0);
  scratch.write_file("short.img", "abc");
  std::string list;
  for (const char* name : {"gone.img", "no folder/gone.img", "folder.img", "short.img"}) {
    // The digest only has to be well formed, because none of the four names gets as far as a
    // comparison.
    list += std::string(40, '0') + "  +0  " + name + "\n";
  }
  scratch.write_file("test.list", list);
  const Outcome outcome = run_list({"check", "test.list"}, scratch.path());
  EXPECT_EQ(outcome.exit_status, 1);
  // Reading a folder as a file is refused with a different error on each system, so the expected
  // reason is chosen to match.
  const std::string folder_failure = TOOL_IS_WINDOWS
                                         ? R"(error 5 (permission denied): "Access denied.")"
                                         : R"(error 21 (is a directory): "Is a directory")";
  EXPECT_EQ(outcome.standard_output,
            "gone.img: MISSING\nno folder/gone.img: MISSING\n"
            "folder.img: FAILED: could not read the input: " +
                folder_failure +
                "\nshort.img: FAILED: the input length is not a multiple of 4: 0 != 3\n");
}

TEST(List, AFolderTheUserCannotSearchIsAFailureNotAMissingImage) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine runs a prefix only for the user who owns it, so the program cannot be "
                    "run as another user";
  }
  // Root passes permission checks that stop other users, so a run as root needs a second user for
  // the refusal to happen at all.
  if (::geteuid() == 0 && ::getpwnam("nobody") == nullptr) {
    GTEST_SKIP() << "running as root and there is no user 'nobody' to drop to";
  }
  ScratchFolder scratch;
  // World-readable, so that another user reaches the list and the folder but not into it.
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  // Mode 0700 is enough when the test runs as root: the folder then belongs to root and another
  // user cannot enter it.
  ASSERT_EQ(::mkdir((scratch.path() + "/locked").c_str(), 0700), 0);
  // Written before the folder is locked below; afterwards an ordinary user could not create the
  // file either.
  scratch.write_file("locked/a.img", image_bytes(1));
  const std::string list =
      scratch.write_file("test.list", OPENING + image_line(1, "locked/a.img") + closing(1));
  // Set explicitly so that the other user can read the list whatever the umask; otherwise the run
  // would fail on the list and not on the image.
  ASSERT_EQ(::chmod(list.c_str(), 0644), 0);
  // Without root the program runs as the folder's owner, whom 0700 would let in, so the owner's
  // own rights are taken away as well.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod((scratch.path() + "/locked").c_str(), 0), 0);
  }
  // The program copied where the other user may run it.
  const std::string tool = scratch.path() + "/korvastel-hash-list";
  std::filesystem::copy_file(built_list_tool_path(), tool);
  ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
  // The list is named by its absolute path and begins with the opening line, so locked/a.img is
  // looked up beside it and no working folder has to be given.
  const Outcome outcome =
      run_tool({.arguments = {"check", list}, .as_unprivileged_user = true, .tool = tool});
  ::chmod((scratch.path() + "/locked").c_str(), 0700);
  // The image exists but cannot be reached, so the verdict must carry the reason, error 13.
  // MISSING would tell the user that a file is gone when it is not.
  EXPECT_EQ(outcome.exit_status, 1) << outcome.standard_error;
  EXPECT_EQ(outcome.standard_output,
            "locked/a.img: FAILED: could not read the input: error 13 (permission denied): "
            "\"Permission denied\"\n");
}

TEST(List, AFifoOrSocketIsNeverOpened) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "FIFOs and socket files are Linux files that Windows has no counterpart for";
  }
  ScratchFolder scratch;
  const std::string fifo = scratch.path() + "/fifo.img";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = scratch.path() + "/socket.img";
  // sun_path is a short fixed array. The strict comparison leaves room for the terminating zero
  // that strcpy adds, so a long scratch path stops the test here instead of overrunning the
  // address.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  // Binding is what creates the socket file; nothing has to listen on it for the test.
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Without an opening line the two names are looked up in the working folder, which the run sets
  // to the scratch folder.
  scratch.write_file("test.list", std::string(40, '0') + "  +0  fifo.img\n" + std::string(40, '0') +
                                      "  +0  socket.img\n");
  // A program waits at the FIFO's other end: an open would let it through and a read would
  // take what it writes.
  const Outcome outcome = run_tool({.arguments = {"check", "test.list"},
                                    .input = image_bytes(1),
                                    .tool = built_list_tool_path(),
                                    .working_directory = scratch.path(),
                                    .fifo_to_feed = fifo});
  ::close(socket);
  EXPECT_EQ(outcome.exit_status, 1);
  // The verdicts name the kind of file, and the digest on the list plays no part in them.
  EXPECT_EQ(outcome.standard_output,
            "fifo.img: FAILED: could not read the input: not a file but a FIFO, which is never "
            "opened\n"
            "socket.img: FAILED: could not read the input: not a file but a socket, which is "
            "never opened\n");
  // Nor does make's walk take them, whatever their names.
  const Outcome made = run_list({"make", "."}, scratch.path());
  // Both names end in .img, so the name filter alone would have taken them. With both left out,
  // make has nothing to list and ends with status 1.
  EXPECT_EQ(made.exit_status, 1);
  EXPECT_EQ(made.standard_error,
            "korvastel-hash-list: no image to list: no file named, none found in the folders "
            "named\n");
}

// Compares runs with one worker and with eight against the same expected text, so the order of the
// list may not depend on which image is finished first.
TEST(List, TheSameListFromOneWorkerAndFromMany) {
  ScratchFolder scratch;
  std::string expected = OPENING;
  std::vector<std::string> lines;
  // Images of very different sizes, so that the many workers finish out of order.
  for (unsigned number = 0; number < 40; ++number) {
    // The forty images are spread over d0 to d3, ten in each, so the walk has to bring several
    // folders into one order.
    std::string folder = "d";
    folder += std::to_string(number % 4);
    const std::string name = folder + "/image " + std::to_string(number) + ".img";
    std::filesystem::create_directories(scratch.path() + "/" + folder);
    // Images 0, 7, 14, 21, 28 and 35 get 3 MiB of zeros at the end. These lie after the last
    // non-zero sample and keep the length a multiple of 4, so image_line still gives the right
    // digest and start.
    const std::size_t padding = number % 7 == 0 ? std::size_t{3} << 20 : 0;
    scratch.write_file(name, image_bytes(number) + std::string(padding, '\0'));
    // make is given "." as its folder and puts it in front of the names it finds, so the expected
    // names begin with ./ while the files are written without it.
    std::string shown = name;
    shown.insert(0, "./");
    lines.push_back(image_line(number, shown));
  }
  // Names sort as bytes, not as numbers: in d2, image 10 comes before image 2. They hold single
  // spaces only, so the search from 42 finds the separator before the name.
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(a.find("  ", 42)) < b.substr(b.find("  ", 42));
  });
  for (const std::string& line : lines) {
    expected += line;
  }
  expected += closing(lines.size());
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
    // The x bytes are not zero, so they belong to the hashed span and cost real work, 4 MiB an
    // image. Numbering from 100 keeps the names at three digits, so they sort in the order they
    // are written.
    scratch.write_file("dumps/" + std::to_string(100 + number) + ".img",
                       image_bytes(number) + std::string(std::size_t{4} << 20, 'x'));
  }
  const std::string list = scratch.path() + "/dumps.list";
  // Forked here rather than started through run_list, because the test needs the process id to
  // signal the program while it is still running.
  const pid_t make = ::fork();
  ASSERT_GE(make, 0);
  if (make == 0) {
    // Standard output goes straight to a file, as with a shell redirection, so what was written
    // before the signal can be read afterwards.
    const int output = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(output, 1);
    if (::chdir(scratch.path().c_str()) != 0) {
      ::_exit(127);
    }
    // Does not return: the child either becomes the program or exits with 127, so it cannot run on
    // into the parent's half of the test.
    become_list_tool({"make", "--jobs", "1", "dumps"});
  }
  // Interrupted once its first image line is out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Counts line feeds, so a line still being written does not count as out.
  const auto lines_out = [&] {
    const std::string text = read_file(list);
    return std::count(text.begin(), text.end(), '\n');
  };
  // Two line feeds mean the opening line and the first image line. The deadline bounds the wait at
  // 30 seconds in case the program gets no further.
  while (lines_out() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(make, SIGINT);
  int status = 0;
  ::waitpid(make, &status, 0);
  // True only for a child that a signal ended. One that finished its list, or left with 127
  // because the program could not be started, stops the test here.
  ASSERT_TRUE(WIFSIGNALED(status)) << "make ended before it could be interrupted";
  const std::string partial = read_file(list);
  ASSERT_TRUE(partial.starts_with(OPENING)) << partial;
  // The interruption may cost whole lines but not part of one, so that what remains still reads as
  // a list.
  EXPECT_TRUE(partial.ends_with('\n')) << "a line was cut: " << partial;

  // The images that did get listed are unchanged, so status 1 has to come from the missing closing
  // count.
  const Outcome checked = run_list({"check", "dumps.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 1);
  // Searches for the one message instead of comparing the whole text, since the number of images
  // in the summary depends on when the signal arrived.
  EXPECT_NE(checked.standard_error.find(
                "dumps.list: the list is cut short: its closing count of images is missing\n"),
            std::string::npos)
      << checked.standard_error;
}

TEST(List, LinksToFoldersAreNotWalkedIntoLoops) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine shows a Linux symbolic link as the folder it leads to";
  }
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/dumps").c_str(), 0755), 0);
  scratch.write_file("dumps/a.img", image_bytes(1));
  // A link's relative target is resolved from the folder that holds the link, so loop leads to the
  // scratch folder, which contains dumps again. A walk that followed it would come round without
  // end.
  ASSERT_EQ(::symlink("..", (scratch.path() + "/dumps/loop").c_str()), 0);
  // A link to a file is taken, unlike the link to a folder: link.img is listed under its own name
  // with the digest and start of a.img.
  ASSERT_EQ(::symlink("a.img", (scratch.path() + "/dumps/link.img").c_str()), 0);
  const Outcome made = run_list({"make", "dumps"}, scratch.path());
  EXPECT_EQ(made.exit_status, 0) << made.standard_error;
  EXPECT_EQ(made.standard_output,
            OPENING + image_line(1, "dumps/a.img") + image_line(1, "dumps/link.img") + closing(2));
}

TEST(List, MakeTakesTheImagesItsFilterNamesAndNamesWhatItCannotList) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/dumps").c_str(), 0755), 0);
  const std::string dumps = "dumps/";
  scratch.write_file("dumps/disc.ISO", image_bytes(1));
  scratch.write_file("dumps/track.bin", image_bytes(2));
  scratch.write_file("dumps/disc.gdi", image_bytes(3));
  scratch.write_file("dumps/notes.txt", "not an image");
  scratch.write_file("dumps/short.img", "abc");
  // Windows file names cannot hold a line feed, so this file and the message about it belong to
  // the other systems.
  if (!TOOL_IS_WINDOWS) {
    scratch.write_file("dumps/two\nlines.img", image_bytes(4));
  }

  const Outcome made = run_list({"make", "dumps"}, scratch.path());
  // Status 1 reports the names that could not be listed, although the list itself is complete and
  // closes with the count of the two images it holds.
  EXPECT_EQ(made.exit_status, 1);
  EXPECT_EQ(made.standard_output, OPENING + image_line(1, dumps + "disc.ISO") +
                                      image_line(2, dumps + "track.bin") + closing(2));
  // The name with the line break is shown with the break as \x0a and a backslash in front, which
  // keeps the message on one line.
  EXPECT_EQ(made.standard_error,
            std::string(TOOL_IS_WINDOWS ? ""
                                        : "korvastel-hash-list: a name that a list cannot hold (a "
                                          "line break) is left out: \\dumps/two\\x0alines.img\n") +
                dumps + "short.img: FAILED: the input length is not a multiple of 4: 0 != 3\n");

  // The pattern replaces the usual choice of endings instead of adding to it, so disc.ISO is
  // absent now. short.img is not picked either, and the status is back to 0. *.GDI matches
  // disc.gdi because case is ignored.
  const Outcome chosen = run_list({"make", "--name", "*.GDI", "dumps"}, scratch.path());
  EXPECT_EQ(chosen.exit_status, 0) << chosen.standard_error;
  EXPECT_EQ(chosen.standard_output, OPENING + image_line(3, dumps + "disc.gdi") + closing(1));
}

// Hands the same two patterns to the program on either system. a?.img fits a1.img and a2.img but
// not b.img, and z* fits nothing.
TEST(List, WildcardsAreExpandedByTheProgramOnWindowsAndByTheShellElsewhere) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/dumps").c_str(), 0755), 0);
  scratch.write_file("dumps/a1.img", image_bytes(1));
  scratch.write_file("dumps/a2.img", image_bytes(2));
  scratch.write_file("dumps/b.img", image_bytes(3));
  const std::string dumps = "dumps" + std::string(1, SEPARATOR);
  const Outcome some = run_list({"make", dumps + "a?.img"}, scratch.path());
  const Outcome none = run_list({"make", dumps + "z*"}, scratch.path());
  // On Windows the program expands the pattern itself and lists the matches with a forward slash.
  // A pattern without a match is reported as a failure, after which nothing is left to list.
  if (TOOL_IS_WINDOWS) {
    EXPECT_EQ(some.exit_status, 0) << some.standard_error;
    EXPECT_EQ(some.standard_output,
              OPENING + image_line(1, "dumps/a1.img") + image_line(2, "dumps/a2.img") + closing(2));
    EXPECT_EQ(none.standard_error, dumps + "z*: FAILED: no file matches the wildcards\n" +
                                       "korvastel-hash-list: no image to list: no file named, "
                                       "none found in the folders named\n");
  } else {
    // A name with a wildcard is a name: the shell has expanded what it was asked to.
    EXPECT_EQ(some.standard_error,
              "dumps/a?.img: FAILED: could not read the input: error 2 (not "
              "found): \"No such file or directory\"\n");
  }
  // Holds on both systems for different reasons: no match on Windows, no file of that literal name
  // elsewhere.
  EXPECT_EQ(none.exit_status, 1);
}

// Status 2 means that the run could not begin, because of its arguments or an unreadable list.
// Status 1, as in the tests above, means that it ran and found something wrong.
TEST(List, WrongUseEndsWithStatus2) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/folder").c_str(), 0755), 0);
  const std::string& usage = LIST_USAGE;
  // An empty error marks a row that is not wrong use; the loop below treats it apart.
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // The usage text follows complaints about the arguments but not the two about an unreadable
  // list, where the command itself was well formed.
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
      {{"make", "x", "--jobs"}, ""},  // an option after the first name is a name: not wrong use
      {{"check", "folder"},
       "korvastel-hash-list: cannot read the list folder: could not read the input: " +
           std::string(TOOL_IS_WINDOWS ? R"(error 5 (permission denied): "Access denied.")"
                                       : R"(error 21 (is a directory): "Is a directory")") +
           "\n"},
      {{"check", "missing.list"},
       "korvastel-hash-list: cannot read the list missing.list: could not read the input: " +
           std::string(TOOL_IS_WINDOWS ? R"(error 2 (not found): "File not found.")"
                                       : R"(error 2 (not found): "No such file or directory")") +
           "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    const Outcome outcome = run_list(c.arguments, scratch.path());
    // For make x --jobs both words are names of files that do not exist, so the run ends with 1,
    // and its messages are not compared.
    if (c.error.empty()) {
      EXPECT_EQ(outcome.exit_status, 1);
      continue;
    }
    EXPECT_EQ(outcome.exit_status, 2);
    // Nothing may reach standard output, so that a redirected run leaves no text that could be
    // taken for a list.
    EXPECT_EQ(outcome.standard_output, "");
    EXPECT_EQ(outcome.standard_error, c.error);
  }
}

}  // namespace
}  // namespace korvastel::testing
