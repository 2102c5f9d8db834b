// What the collection program finds in folders and what it leaves: missing images, folders it
// cannot search, FIFOs and sockets, links that would loop, the images a filter names.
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

// Writes a list by hand with one entry for each way a name can fail, and expects MISSING for the
// two whose path leads nowhere and FAILED with a reason for the two that exist but cannot be
// hashed. The run ends with status 1 either way.
TEST(List, MissingOnlyWhenTheNameDoesNotExist) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/folder.img").c_str(), 0755), 0);
  scratch.write_file("short.img", "abc");
  std::string list;
  // In the second name the parent folder is absent too, which still counts as missing.
  for (const char* name : {"gone.img", "no folder/gone.img", "folder.img", "short.img"}) {
    // The digest and the +0 are fillers: each of these entries ends before there is a digest to
    // compare.
    list += std::string(40, '0') + "  +0  " + name + "\n";
  }
  scratch.write_file("test.list", list);
  const Outcome outcome = run_list({"check", "test.list"}, scratch.path());
  EXPECT_EQ(outcome.exit_status, 1);
  const std::string folder_failure = TOOL_IS_WINDOWS
                                         ? R"(error 5 (permission denied): "Access denied.")"
                                         : R"(error 21 (is a directory): "Is a directory")";
  EXPECT_EQ(outcome.standard_output,
            "gone.img: MISSING\nno folder/gone.img: MISSING\n"
            "folder.img: FAILED: could not read the input: " +
                folder_failure +
                "\nshort.img: FAILED: the input length is not a multiple of 4: 0 != 3\n");
}

// A name behind a folder that refuses the search may well exist, so the verdict has to be FAILED
// with the system's reason, not MISSING.
TEST(List, AFolderTheUserCannotSearchIsAFailureNotAMissingImage) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine runs a prefix only for the user who owns it, so the program cannot be "
                    "run as another user";
  }
  // Permission bits do not stop root, so a run as root proves something only if the program can be
  // started as another user.
  if (::geteuid() == 0 && ::getpwnam("nobody") == nullptr) {
    GTEST_SKIP() << "running as root and there is no user 'nobody' to drop to";
  }
  ScratchFolder scratch;
  // World-readable, so that another user reaches the list and the folder but not into it.
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  // With 0700 the owner alone gets in. When root runs the test that is enough to shut out the
  // other user.
  ASSERT_EQ(::mkdir((scratch.path() + "/locked").c_str(), 0700), 0);
  scratch.write_file("locked/a.img", image_bytes(1));
  const std::string list =
      scratch.write_file("test.list", OPENING + image_line(1, "locked/a.img") + closing(1));
  ASSERT_EQ(::chmod(list.c_str(), 0644), 0);
  // An ordinary user owns the folder and would still pass through 0700, so all its bits are taken
  // away. This has to come after the image is written, because writing needs the same access.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod((scratch.path() + "/locked").c_str(), 0), 0);
  }
  // The program copied where the other user may run it.
  const std::string tool = scratch.path() + "/korvastel-hash-list";
  std::filesystem::copy_file(built_list_tool_path(), tool);
  ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
  // The result is kept and judged only after the folder's mode is put back: an assertion that
  // returned in between would leave it locked.
  const Outcome outcome =
      run_tool({.arguments = {"check", list}, .as_unprivileged_user = true, .tool = tool});
  ::chmod((scratch.path() + "/locked").c_str(), 0700);
  EXPECT_EQ(outcome.exit_status, 1) << outcome.standard_error;
  EXPECT_EQ(outcome.standard_output,
            "locked/a.img: FAILED: could not read the input: error 13 (permission denied): "
            "\"Permission denied\"\n");
}

// Both names end in .img and stand in the list, so it is the kind of file, not the name, that has
// to keep the program from opening them.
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
  // The path is copied with its terminating zero into a field of fixed size, so it must be
  // strictly shorter than that field.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  // Binding is what creates the socket file in the folder.
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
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
  EXPECT_EQ(outcome.standard_output,
            "fifo.img: FAILED: could not read the input: not a file but a FIFO, which is never "
            "opened\n"
            "socket.img: FAILED: could not read the input: not a file but a socket, which is "
            "never opened\n");
  // Nor does make's walk take them, whatever their names.
  const Outcome made = run_list({"make", "."}, scratch.path());
  // Here the FIFO and the socket are skipped without a verdict of their own. As nothing else in
  // the folder passes as an image, make is left with an empty collection, which is an error.
  EXPECT_EQ(made.exit_status, 1);
  EXPECT_EQ(made.standard_error,
            "korvastel-hash-list: no image to list: no file named, none found in the folders "
            "named\n");
}

// Tells two kinds of link apart: one to a folder is not entered, one to a file is listed as an
// image under the link's own name.
TEST(List, LinksToFoldersAreNotWalkedIntoLoops) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine shows a Linux symbolic link as the folder it leads to";
  }
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/dumps").c_str(), 0755), 0);
  scratch.write_file("dumps/a.img", image_bytes(1));
  // The target is relative to dumps, so it leads to the scratch folder, which holds dumps again.
  // Following it would give dumps/loop/dumps/loop and so on.
  ASSERT_EQ(::symlink("..", (scratch.path() + "/dumps/loop").c_str()), 0);
  ASSERT_EQ(::symlink("a.img", (scratch.path() + "/dumps/link.img").c_str()), 0);
  const Outcome made = run_list({"make", "dumps"}, scratch.path());
  EXPECT_EQ(made.exit_status, 0) << made.standard_error;
  // The link's line carries the digest of image 1, the content it leads to, and it counts as a
  // second image.
  EXPECT_EQ(made.standard_output,
            OPENING + image_line(1, "dumps/a.img") + image_line(1, "dumps/link.img") + closing(2));
}

TEST(List, MakeTakesTheImagesItsFilterNamesAndNamesWhatItCannotList) {
  ScratchFolder scratch;
  ASSERT_EQ(::mkdir((scratch.path() + "/dumps").c_str(), 0755), 0);
  const std::string dumps = "dumps/";
  // The upper-case ending must be taken like a lower-case one. Each image gets its own number, so
  // a digest written beside the wrong name would show.
  scratch.write_file("dumps/disc.ISO", image_bytes(1));
  scratch.write_file("dumps/track.bin", image_bytes(2));
  scratch.write_file("dumps/disc.gdi", image_bytes(3));
  scratch.write_file("dumps/notes.txt", "not an image");
  scratch.write_file("dumps/short.img", "abc");
  // Windows names cannot hold a line break, so this file and its message exist elsewhere only.
  if (!TOOL_IS_WINDOWS) {
    scratch.write_file("dumps/two\nlines.img", image_bytes(4));
  }

  const Outcome made = run_list({"make", "dumps"}, scratch.path());
  // What cannot be listed makes the status 1 but does not hold back the lines of the images that
  // can.
  EXPECT_EQ(made.exit_status, 1);
  EXPECT_EQ(made.standard_output, OPENING + image_line(1, dumps + "disc.ISO") +
                                      image_line(2, dumps + "track.bin") + closing(2));
  // The backslash before dumps marks a name shown escaped, in which the line break appears as
  // \x0a.
  EXPECT_EQ(made.standard_error,
            std::string(TOOL_IS_WINDOWS ? ""
                                        : "korvastel-hash-list: a name that a list cannot hold (a "
                                          "line break) is left out: \\dumps/two\\x0alines.img\n") +
                dumps + "short.img: FAILED: the input length is not a multiple of 4: 0 != 3\n");

  // The pattern replaces the usual endings instead of adding to them: disc.ISO drops out, and
  // short.img is not looked at, so the status is 0. *.GDI finds disc.gdi, as case does not count.
  const Outcome chosen = run_list({"make", "--name", "*.GDI", "dumps"}, scratch.path());
  EXPECT_EQ(chosen.exit_status, 0) << chosen.standard_error;
  EXPECT_EQ(chosen.standard_output, OPENING + image_line(3, dumps + "disc.gdi") + closing(1));
}

}  // namespace
}  // namespace korvastel::testing
