// The collection program's names: hostile ones, long ones, names relative to a list's folder
// or to where an earlier script's list was made, and wildcards.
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

// The names the users had trouble with: each is a file in one folder, hashed, listed and
// checked by name, never expanded.
struct HostileName {
  std::string name;
  bool linux_only;  // a name Windows cannot hold
};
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
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return a.substr(a.find("  ", 42)) < b.substr(b.find("  ", 42));
  });
  std::string expected = OPENING;
  for (const std::string& line : lines) {
    expected += line;
  }
  expected += closing(lines.size());

  const Outcome made = run_list({"make", "dumps"}, scratch.path());
  EXPECT_EQ(made.exit_status, 0) << made.standard_error;
  EXPECT_EQ(made.standard_output, expected);
  EXPECT_EQ(made.standard_error, "");
  scratch.write_file("dumps.list", expected);

  const Outcome checked = run_list({"check", "dumps.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
  std::string verdicts;
  for (const std::string& line : lines) {
    const std::size_t name = line.find("  ", line.find("  ") + 2) + 2;
    verdicts += line.substr(name, line.size() - name - 1) + ": OK\n";
  }
  EXPECT_EQ(checked.standard_output, verdicts);
  EXPECT_EQ(checked.standard_error,
            "korvastel-hash-list: dumps.list: " + std::to_string(lines.size()) + " images: " +
                std::to_string(lines.size()) + " OK, 0 DIFFERS, 0 MISSING, 0 FAILED\n");

  // Named one by one rather than found: a leading - after "--" is a name too.
  const Outcome named = run_list({"make", "--", "-h.img", "a%OS%.img"}, folder);
  EXPECT_EQ(named.exit_status, 0) << named.standard_error;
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
  std::vector<int> folders{::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY)};
  std::string name = "deep";
  ASSERT_EQ(::mkdirat(folders.back(), "deep", 0755), 0);
  folders.push_back(::openat(folders.back(), "deep", O_RDONLY | O_DIRECTORY));
  while (name.size() <= PATH_MAX) {
    ASSERT_EQ(::mkdirat(folders.back(), component.c_str(), 0755), 0);
    folders.push_back(::openat(folders.back(), component.c_str(), O_RDONLY | O_DIRECTORY));
    name += "/" + component;
  }
  const std::string bytes = image_bytes(7);
  const int file = ::openat(folders.back(), "image.img", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(file);
  name += "/image.img";

  // Found by the walk, the folders followed a step at a time where the path grows too long.
  const std::string expected_line = image_line(7, name);
  const Outcome made = run_list({"make", "--jobs", "4", "deep"}, scratch.path());
  EXPECT_EQ(made.exit_status, 0) << made.standard_error;
  EXPECT_EQ(made.standard_output, OPENING + expected_line + closing(1));
  scratch.write_file("deep.list", "\r\n" + expected_line + "\r\n");
  const Outcome checked = run_list({"check", "--jobs", "4", "deep.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
  EXPECT_EQ(checked.standard_output, name + ": OK\n");

  ::unlinkat(folders.back(), "image.img", 0);
  for (std::size_t depth = folders.size() - 1; depth > 0; --depth) {
    ::close(folders[depth]);
    ::unlinkat(folders[depth - 1], depth == 1 ? "deep" : component.c_str(), AT_REMOVEDIR);
  }
  ::close(folders.front());
}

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
  ASSERT_EQ(image_line(4, "dumps/a b.img"),
            "4d6a6d4471271bb6e7c74e02fd552b80c2bb2fe6  +1  dumps/a b.img\n");
  ASSERT_EQ(image_line(5, "dumps/c.img"),
            "1ee2d12b87a2134fd48885ade38122e792cbc1f3  +2  dumps/c.img\n");
  const Outcome outcome =
      run_list({"check", tool_path(scratch.path() + "/lists/old.list")}, scratch.path());
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(outcome.standard_output, "dumps/a b.img: OK\ndumps/c.img: OK\n");
}

TEST(List, RelativeNamesOfAMadeListResolveAgainstItsOwnFolder) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/collection").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((scratch.path() + "/collection/dumps").c_str(), 0755), 0);
  scratch.write_file("collection/dumps/a.img", image_bytes(3));
  const Outcome made = run_list({"make", "dumps"}, scratch.path() + "/collection");
  ASSERT_EQ(made.exit_status, 0) << made.standard_error;
  scratch.write_file("collection/dumps.list", *made.standard_output);
  // The collection moves, its list with it; the check runs from elsewhere.
  std::filesystem::rename(scratch.path() + "/collection", scratch.path() + "/moved");
  const Outcome checked =
      run_list({"check", "moved" + std::string(1, SEPARATOR) + "dumps.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
  EXPECT_EQ(checked.standard_output, "dumps/a.img: OK\n");
}

TEST(List, WildcardsAreExpandedByTheProgramOnWindowsAndByTheShellElsewhere) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/dumps").c_str(), 0755), 0);
  scratch.write_file("dumps/a1.img", image_bytes(1));
  scratch.write_file("dumps/a2.img", image_bytes(2));
  scratch.write_file("dumps/b.img", image_bytes(3));
  const std::string dumps = "dumps" + std::string(1, SEPARATOR);
  const Outcome some = run_list({"make", dumps + "a?.img"}, scratch.path());
  const Outcome none = run_list({"make", dumps + "z*"}, scratch.path());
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
  EXPECT_EQ(none.exit_status, 1);
}

}  // namespace
}  // namespace korvastel::testing
