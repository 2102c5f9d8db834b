// The built tool reading its input as a user gives it: files by any path, pipes, sockets,
// standard input, images past 4 GiB or larger than its memory, files cut short while read.
#include <fcntl.h>
#include <gcrypt.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "between_reads.h"
#include "pipe_waits.h"
#include "reference_sha1.h"
#include "tool_fixtures.h"
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

TEST(EndToEnd, ReportsTheSameBytesFromEverySource) {
  ScratchFolder folder;
  const std::string path = folder.write_file("image.bin", image().bytes);
  const std::string fifo = folder.path() + "/image.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    const char* what;
    Invocation invocation;
  };
  const Case cases[] = {
      {"named file", {.arguments = {tool_path(path)}}},
      {"redirected file", {.standard_input = StandardInput::file, .input_path = path}},
      {"pipe", {.standard_input = StandardInput::pipe, .input = image().bytes}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run_tool(c.invocation);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.standard_output, image().expected_report);
    EXPECT_EQ(outcome.standard_error, "");
  }

  // A FIFO named on the command line: the tool blocks in open until a writer comes.
  const Outcome outcome =
      run_tool({.arguments = {tool_path(fifo)}, .input = image().bytes, .fifo_to_feed = fifo});
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.standard_output, image().expected_report);
}

TEST(EndToEnd, WaitsOnANonBlockingPipeEachTimeItFindsItEmpty) {
  if (const std::optional<std::string> why = why_pipe_waits_cannot_be_seen()) {
    GTEST_SKIP() << *why;
  }
  // The harness writes each half of the image only once the tool waits on the empty pipe.
  const Outcome outcome =
      run_tool({.standard_input = StandardInput::nonblocking_pipe, .input = image().bytes});
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.standard_output, image().expected_report);
  EXPECT_EQ(outcome.standard_error, "");
}

TEST(EndToEnd, RelativePathIsResolvedAgainstTheWorkingFolder) {
  ScratchFolder folder;
  folder.write_file("image.bin", image().bytes);
  const Outcome outcome =
      run_tool({.arguments = {"image.bin"}, .working_directory = folder.path()});
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.standard_output, image().expected_report);
}

TEST(EndToEnd, OpensPathsWithSpacesAndCharactersBeyondAscii) {
  ScratchFolder folder;
  // Quoted on the command line, split back by the system, and opened without a code page.
  const std::string path = folder.write_file(
      "disc image \xc3\xa9t\xc3\xa9 \xe7\x94\xbb\xf0\x9f\x92\xbf.bin", image().bytes);
  const Outcome outcome = run_tool({.arguments = {tool_path(path)}});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(outcome.standard_output, image().expected_report);
}

TEST(EndToEnd, OpensAPathLongerThanTheSystemTakesInOneCall) {
  // Linux takes PATH_MAX bytes in one call; Windows takes 260 UTF-16 units unless the path is
  // given the extended-length form. Wine passes a path on to Linux whole, so it must stay
  // within PATH_MAX there.
  const std::size_t system_limit = TOOL_IS_WINDOWS ? 260 : PATH_MAX;
  ScratchFolder folder;
  // Built one short step at a time, each relative to the folder before it; the descriptors
  // also serve to take the chain down again, which a whole-path removal could not.
  const std::string component(200, 'd');
  std::vector<int> folders{::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY)};
  std::string path = folder.path();
  while (path.size() <= system_limit) {
    ASSERT_EQ(::mkdirat(folders.back(), component.c_str(), 0755), 0);
    folders.push_back(::openat(folders.back(), component.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_GE(folders.back(), 0);
    path += "/" + component;
  }
  const int file = ::openat(folders.back(), "image.bin", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::write(file, image().bytes.data(), image().bytes.size()),
            static_cast<ssize_t>(image().bytes.size()));
  ::close(file);
  path += "/image.bin";

  const Outcome outcome = run_tool({.arguments = {tool_path(path)}});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(outcome.standard_output, image().expected_report);

  ::unlinkat(folders.back(), "image.bin", 0);
  for (std::size_t depth = folders.size() - 1; depth > 0; --depth) {
    ::close(folders[depth]);
    ::unlinkat(folders[depth - 1], component.c_str(), AT_REMOVEDIR);
  }
  ::close(folders.front());
}

TEST(EndToEnd, OpensALongPathOneFolderAtATime) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "the Windows tool hands a long path to the system whole, in the "
                    "extended-length form, and Wine passes it to Linux whole; nothing is opened "
                    "one folder at a time there";
  }
  ScratchFolder folder;
  folder.write_file("image.bin", image().bytes);
  ASSERT_EQ(::mkdir((folder.path() + "/sub").c_str(), 0755), 0);
  // A relative walk starts at the working folder, whose stand-in handle has a number too: a
  // folder of that name is a name like any other.
  const std::string named_as_working_folder = std::to_string(AT_FDCWD);
  ASSERT_EQ(::mkdir((folder.path() + "/" + named_as_working_folder).c_str(), 0755), 0);
  folder.write_file(named_as_working_folder + "/image.bin", image().bytes);
  const std::string long_way = folder.path() + "/" + LONG_DETOUR;
  ASSERT_GT(long_way.size(), static_cast<std::size_t>(PATH_MAX));
  constexpr rlim_t DESCRIPTOR_LIMIT = 64;

  struct Case {
    const char* what;
    std::string path;
    StandardOutput output;
    std::string failure;  // empty: the run reports the image
  };
  const Case cases[] = {
      {"a file at the end", long_way + "image.bin", StandardOutput::captured, ""},
      {"a folder on the way that is missing",
       folder.path() + "/sub/" + LONG_DETOUR + "missing/" + LONG_DETOUR + "image.bin",
       StandardOutput::captured, ERRORS.missing_folder},
      {"a slash after the file's name", long_way + "image.bin/", StandardOutput::captured,
       READ_FAILURE + R"(error 20 (not a directory): "Not a directory")"},
      // The folders opened on the way must not take the closed stream's number either, or the
      // input would end up there and the report be written into it.
      {"standard output closed", long_way + "image.bin", StandardOutput::closed, ""},
      {"standard output closed, one folder more", long_way + "./image.bin", StandardOutput::closed,
       ""},
      {"relative, through a folder named as the working folder's handle",
       named_as_working_folder + "/" + LONG_DETOUR + "image.bin", StandardOutput::captured, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run_tool({.arguments = {c.path},
                                      .standard_output = c.output,
                                      .working_directory = folder.path(),
                                      .descriptor_limit = DESCRIPTOR_LIMIT});
    if (!c.failure.empty()) {
      expect_failure(outcome, c.failure);
      continue;
    }
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.standard_error, "");
    if (c.output == StandardOutput::captured) {
      EXPECT_EQ(outcome.standard_output, image().expected_report);
    }
  }
}

TEST(EndToEnd, ALongPathThroughTheDescriptorFolderMeetsNoHandleOfTheWalk) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "the Windows tool hands a long path to the system whole; nothing is opened "
                    "one folder at a time there";
  }
  if (TOOL_IS_EMULATED) {
    GTEST_SKIP() << "the emulator holds descriptors of its own, which the process's descriptor "
                    "folder lists, so the numbers that the walk's handles take are not known";
  }
  // The process's own descriptor folders list the walk's handles among its descriptors (3 and 4
  // take turns on the way, one per folder); opened whole, the same paths meet no such
  // descriptor. The long form must give the short form's answer, at the same place.
  ScratchFolder folder;
  const std::string image_path = folder.write_file("image.bin", image().bytes);
  struct Case {
    std::string what;    // added to the short form in the trace
    std::string folder;  // the descriptor folder, then the steps
    std::string rest;    // what is named in it after them
    StandardInput input = StandardInput::empty_pipe;
    std::optional<rlim_t> descriptor_limit;
    std::string failure = ERRORS.missing_file;
    bool as_whole = true;  // the short form fails the same way
  };
  std::vector<Case> cases;
  for (const std::string descriptors : {"/proc/self/fd/", "/proc/self/fdinfo/"}) {
    for (const std::string number : {"3", "4"}) {
      cases.push_back({.folder = descriptors, .rest = number});
    }
  }
  // A folder on the way named as the walk's handle: the handle moves off the number before each
  // look-up, or the walk would go on from its own folder, here to standard input.
  cases.push_back({.what = ", the image on standard input",
                   .folder = "/proc/self/fd/",
                   .rest = "4/0",
                   .input = StandardInput::file});
  // Standard input closed and no descriptor above 3: the walk's handles take turns on 0 and 3,
  // and one step more leaves the handle on 3 at the last name. It cannot move off the name then,
  // which the descriptor limit's own failure says.
  cases.push_back({.what = ", standard input closed, a descriptor limit of 4",
                   .folder = "/proc/self/fd/",
                   .rest = "./3",
                   .input = StandardInput::closed,
                   .descriptor_limit = 4,
                   .failure = READ_FAILURE + R"(error 24 (uncategorized): "Too many open files")",
                   .as_whole = false});
  // The same on a folder in the middle of the path: the walk must not go on from a handle it
  // could not move.
  cases.push_back({.what = ", standard input closed, a descriptor limit of 4, mid-way",
                   .folder = "/proc/self/fd/",
                   .rest = "./3/x",
                   .input = StandardInput::closed,
                   .descriptor_limit = 4,
                   .failure = READ_FAILURE + R"(error 24 (uncategorized): "Too many open files")",
                   .as_whole = false});
  for (const Case& c : cases) {
    const std::string short_form = c.folder + c.rest;
    SCOPED_TRACE(short_form + c.what);
    Invocation invocation{.arguments = {c.folder + LONG_DETOUR + c.rest},
                          .standard_input = c.input,
                          .input_path = image_path,
                          .descriptor_limit = c.descriptor_limit};
    ASSERT_GT(invocation.arguments[0].size(), static_cast<std::size_t>(PATH_MAX));
    const Outcome in_steps = run_tool(invocation);
    expect_failure(in_steps, c.failure);
    if (c.as_whole) {
      invocation.arguments = {short_form};
      const Outcome whole = run_tool(invocation);
      expect_failure(whole, c.failure);
      // Refused at the open, not at a read of what the walk found.
      EXPECT_EQ(failure_place(in_steps), failure_place(whole));
    }
  }
}

TEST(EndToEnd, ASocketFileNamedAsTheInputIsRefused) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "a socket file is a Linux file that Windows has no counterpart for; what "
                    "Wine makes of opening one says nothing of the Windows tool";
  }
  ScratchFolder folder;
  const std::string socket_path = folder.path() + "/bound.socket";
  make_socket_file(socket_path);
  expect_failure(run_tool({.arguments = {socket_path}}),
                 READ_FAILURE + R"(error 6 (no such device): "No such device or address")");
}

TEST(EndToEnd, WithoutStandardInputTheInputIsEmpty) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine gives a program started with descriptor 0 closed a standard-input "
                    "handle of its own (whose reads fail with error 1, or wait for ever when 2 "
                    "is closed too), never the null handle of a Windows process without standard "
                    "input";
  }
  // With no file named, whichever other streams are closed too.
  for (const ClosedOutputs& closed : CLOSED_OUTPUTS) {
    SCOPED_TRACE(std::string("also closed: ") + closed.what);
    const Outcome outcome = run_tool(
        {.standard_input = StandardInput::closed,
         .standard_output = closed.output ? StandardOutput::closed : StandardOutput::captured,
         .standard_error = closed.error ? StandardError::closed : StandardError::captured});
    if (!closed.error) {
      expect_failure(outcome, NO_DATA);
    }
    EXPECT_EQ(outcome.exit_status, 101);
    EXPECT_EQ(outcome.standard_output,
              closed.output ? std::nullopt : std::optional<std::string>(""));
  }
}

TEST(EndToEnd, TakesMessagesThatFitTheReadBufferWhole) {
  const std::string bytes = socket_input();
  const std::string report = DIGEST_LINE_PREFIX + sha1_hex(bytes.substr(4000)) +
                             "\nnon-zero data start: +1000 (-26547200 assuming .scram)\n";
  // Well within the buffer, and exactly as large as it is.
  for (const std::size_t size : {std::size_t{100'000}, std::size_t{256} * 1024}) {
    for (const StandardInput socket : MESSAGE_SOCKETS) {
      SCOPED_TRACE((socket == StandardInput::datagram_socket ? "datagrams of " : "packets of ") +
                   std::to_string(size));
      const Outcome outcome =
          run_tool({.standard_input = socket, .input = bytes, .datagram_size = size});
      EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
      EXPECT_EQ(outcome.standard_output, report);
    }
  }
}

TEST(EndToEnd, AMessageLongerThanTheReadBufferFailsTheRun) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine reads a Linux socket for the Windows program with plain reads, which "
                    "drop the tail of a long datagram without a word; the program cannot see "
                    "the cut there";
  }
  // A read that dropped the message's tail would report a digest of part of the input.
  for (const StandardInput socket : MESSAGE_SOCKETS) {
    SCOPED_TRACE(socket == StandardInput::datagram_socket ? "a datagram" : "a packet");
    expect_failure(
        run_tool({.standard_input = socket, .input = socket_input(), .datagram_size = 300'000}),
        READ_FAILURE + R"(error 90 (uncategorized): "Message too long")");
  }
}

TEST(EndToEnd, AReadShorterThanASampleIsNotTheEnd) {
  // Datagrams of 3 bytes: every read returns less than a sample, and samples straddle reads.
  const std::string data = "abcdefghijkl";
  const Outcome outcome = run_tool({.standard_input = StandardInput::datagram_socket,
                                    .input = std::string(8, '\0') + data + std::string(4, '\0'),
                                    .datagram_size = 3});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(outcome.standard_output, DIGEST_LINE_PREFIX + sha1_hex(data) +
                                         "\nnon-zero data start: +2 (-26548198 assuming .scram)\n");
}

TEST(EndToEnd, HashesAnImageLargerThan4GiB) {
  // The data lie past 4 GiB, behind a zero lead-in that the tool skips without digesting it: a
  // build without large-file support (32-bit systems) cannot open or read such a file, and a
  // byte or sample count of 32 bits would put the data elsewhere. The hasher's own counts past
  // 2^32 are tested in process, where feeding them costs no reads.
  const std::uint64_t size = (std::uint64_t{4} << 30) + 16;
  const std::string first = "\x01\x02\x03\x04";
  const std::string last = "\x05\x06\x07\x08";
  ScratchFolder folder;
  const std::string path = folder.path() + "/large.img";
  write_sparse_image(path, size, {{size - 12, first}, {size - 4, last}});
  const Outcome outcome = run_tool({.arguments = {tool_path(path)}});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(outcome.standard_output,
            report_of_span(first, 4, last,
                           "non-zero data start: +1073741825 (+1047193625 assuming .scram)\n"));
}

TEST(EndToEnd, HashesAnImageLargerThanTheMemoryItMayUse) {
#ifdef KORVASTEL_SANITIZED
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit allows";
#endif
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine needs far more address space than such a limit leaves";
  }
  if (TOOL_IS_EMULATED) {
    // Set by an emulated harness, the limit never reaches the emulator (the check below finds
    // that); set by a native one, it binds the emulator, whose translation buffer alone takes
    // 128 MiB of it.
    GTEST_SKIP() << "the limit would bind the emulator that runs the tool, not the tool";
  }
  const rlim_t memory_limit = rlim_t{150} << 20;
  if (const auto why = why_limits_do_not_apply({.address_space_limit = memory_limit})) {
    GTEST_SKIP() << *why;
  }
  const std::uint64_t size = 300'000'000;
  const std::string first("\x00\x00\x00\x09", 4);
  const std::string last("\x0a\x00\x00\x00", 4);
  ScratchFolder folder;
  const std::string path = folder.path() + "/large.img";
  write_sparse_image(path, size, {{400, first}, {size - 4000, last}});
  const std::string expected = report_of_span(
      first, size - 4000 - 404, last, "non-zero data start: +100 (-26548100 assuming .scram)\n");
  struct Case {
    const char* what;
    Invocation invocation;
  };
  const Case cases[] = {
      {"named file", {.arguments = {path}, .address_space_limit = memory_limit}},
      {"standard input left part-way into the file",
       {.standard_input = StandardInput::file,
        .input_path = path,
        .address_space_limit = memory_limit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run_tool(c.invocation);
    EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
    EXPECT_EQ(outcome.standard_output, expected);
  }
}

TEST(EndToEnd, AFileTruncatedWhileItIsReadGivesWhatTheReadsReturned) {
  if (const std::optional<std::string> why = BetweenReads::why_unavailable()) {
    GTEST_SKIP() << *why;
  }
  // Data only in the first and the last sample; the file is cut to its first sample after the
  // tool's first read, which ends far before the last. The reads then return the first sample
  // and zeros, and nothing more.
  const std::uint64_t size = std::uint64_t{1} << 30;
  const std::string first = "\x01\x02\x03\x04";
  ScratchFolder folder;
  const std::string path = folder.path() + "/shrinking.img";
  write_sparse_image(path, size, {{0, first}, {size - 4, "\x05\x06\x07\x08"}});

  Outcome outcome;
  {
    const BetweenReads cut(
        path, [&] { EXPECT_EQ(::truncate(path.c_str(), 4), 0) << std::strerror(errno); });
    outcome = run_tool({.arguments = {tool_path(path)}});
    ASSERT_TRUE(cut.action_ran()) << "the tool read the file fewer than two times";
  }
  EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
  EXPECT_EQ(outcome.standard_output,
            report_of_span(first, 0, "", "non-zero data start: +0 (-26548200 assuming .scram)\n"));
  EXPECT_EQ(outcome.standard_error, "");
}

// The read size both programs should choose on this machine, found here on the test's own terms:
// the build's fixed size, or an eighth of the level 2 cache that the C library or else sysfs
// reports, as a power of two from 32 to 256 KiB, and 64 KiB when neither reports one.
inline std::uint64_t expected_read_size() {
  if (KORVASTEL_FIXED_READ_KIB != 0) {
    return std::uint64_t{KORVASTEL_FIXED_READ_KIB} * 1024;
  }
  std::uint64_t level2 = 0;
#ifdef _SC_LEVEL2_CACHE_SIZE
  level2 = static_cast<std::uint64_t>(std::max(::sysconf(_SC_LEVEL2_CACHE_SIZE), 0L));
#endif
  for (int index = 0; level2 == 0 && index < 8; ++index) {
    const std::string folder =
        "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
    if (read_file(folder + "level") == "2\n" && read_file(folder + "type") != "Instruction\n") {
      level2 = std::strtoull(read_file(folder + "size").c_str(), nullptr, 10) * 1024;  // "1024K"
    }
  }
  constexpr std::uint64_t KIB = 1024;
  if (level2 == 0) {
    return 64 * KIB;
  }
  std::uint64_t size = 32 * KIB;
  while (size * 2 <= std::min(level2 / 8, 256 * KIB)) {
    size *= 2;
  }
  return size;
}

// Where the descriptor of `process` that reads `path` stands in the file: what it has read.
inline std::optional<std::uint64_t> read_position(int process, const std::string& path) {
  const std::string own = "/proc/" + std::to_string(process);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(own + "/fd", error)) {
    if (std::filesystem::read_symlink(entry.path(), error) == path) {
      const std::string info = read_file(own + "/fdinfo/" + entry.path().filename().string());
      if (info.starts_with("pos:")) {
        return std::strtoull(info.c_str() + 4, nullptr, 10);
      }
    }
  }
  return std::nullopt;
}

TEST(EndToEnd, BothProgramsReadAFileInPiecesFittedToTheProcessorsCache) {
  if (TOOL_IS_WINDOWS || TOOL_IS_EMULATED) {
    GTEST_SKIP() << "the program's view of the processor's cache is its emulator's (Wine's is "
                    "sysfs alone, qemu-user's the guest C library's), not this test's";
  }
  if (const std::optional<std::string> why = BetweenReads::why_unavailable()) {
    GTEST_SKIP() << *why;
  }
  const std::uint64_t size = std::uint64_t{4} << 20;  // far more than one read takes
  ScratchFolder folder;
  const std::string path = folder.path() + "/image.img";
  write_sparse_image(path, size, {{0, "\x01\x02\x03\x04"}, {size - 4, "\x05\x06\x07\x08"}});
  struct Case {
    const char* what;
    Invocation invocation;
  };
  const Case cases[] = {
      {"korvastel-hash", {.arguments = {path}}},
      {"korvastel-hash-list make", {.arguments = {"make", path}, .tool = built_list_tool_path()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::uint64_t> first_read;
    Outcome outcome;
    {
      const BetweenReads look(path, [&] { first_read = read_position(look.reader(), path); });
      outcome = run_tool(c.invocation);
      ASSERT_TRUE(look.action_ran()) << "the program read the file fewer than two times";
    }
    EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
    EXPECT_EQ(first_read, expected_read_size());
  }
}

}  // namespace
}  // namespace korvastel::testing
