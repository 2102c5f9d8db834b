// The built tool, run as a user would run it.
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
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

// An image with data between zero lead-in and lead-out, as a disc dump has.
struct Image {
  std::string bytes;
  std::string expected_report;
};

Image make_image() {
  std::mt19937 generator(12345);
  // A few MiB: many times the read buffer and what a pipe holds, so that every source is read
  // in many pieces.
  std::string data(3'000'000, '\0');
  for (char& byte : data) {
    byte = static_cast<char>(generator() | 1U);  // never zero, so the span is the whole middle
  }
  const std::size_t lead_in_samples = 1000;
  Image image;
  image.bytes =
      std::string(lead_in_samples * 4, '\0') + data + std::string(std::size_t{4} * 777, '\0');
  image.expected_report = "Korvastel Hash (SHA-1): " + sha1_hex(data) +
                          "\nnon-zero data start: +1000 (-26547200 assuming .scram)\n";
  return image;
}

const Image& image() {
  static const Image image = make_image();
  return image;
}

const std::string DIGEST_LINE_PREFIX = "Korvastel Hash (SHA-1): ";

// The smallest image with a lead-in: two zero samples, then the one sample 01 00 00 00. A few
// bytes, so that a case can run the tool on it many times.
const std::string TINY_IMAGE("\0\0\0\0\0\0\0\0\x01\0\0\0", 12);
const std::string TINY_IMAGE_REPORT =
    "Korvastel Hash (SHA-1): 3c585604e87f855973731fea83e21fab9392d2fc\n"
    "non-zero data start: +2 (-26548198 assuming .scram)\n";

// 2,100 "./" steps: a path that takes them on the way is longer than the system takes in one
// call, and deeper than the descriptor limits of the cases that walk it, so that each folder on
// the way must be let go once the next one is open.
const std::string LONG_DETOUR = [] {
  std::string steps;
  for (int i = 0; i < 2100; ++i) {
    steps += "./";
  }
  return steps;
}();

const std::string NO_DATA = "found no non-zero 4-byte sample in the input";
// Every failed open or read carries this lead-in before its error report.
const std::string READ_FAILURE = "could not read the input: ";

// Where the systems differ: their error numbers and texts (on Windows as Wine words them). The
// cases that only the Linux tool can be given state their texts where they are run.
struct SystemErrors {
  std::string missing_file;
  std::string missing_folder;
  std::string folder_opened;    // a folder named as the file
  std::string folder_read;      // a folder as standard input
  std::string device_full;      // a write to a device without room
  std::string reader_closed;    // a write to a pipe whose reader has closed
  std::string over_size_limit;  // a write beyond the file-size limit
};
const SystemErrors ERRORS =
    TOOL_IS_WINDOWS
        ? SystemErrors{READ_FAILURE + R"(error 2 (not found): "File not found.")",
                       READ_FAILURE + R"(error 3 (not found): "Path not found.")",
                       READ_FAILURE + R"(error 5 (permission denied): "Access denied.")",
                       READ_FAILURE + R"(error 1 (unsupported): "Invalid function.")",
                       "failed printing to stdout: Disk full. (os error 112)",
                       "failed printing to stdout: Pipe not connected. (os error 233)",
                       "failed printing to stdout: General failure. (os error 31)"}
        : SystemErrors{READ_FAILURE + R"(error 2 (not found): "No such file or directory")",
                       READ_FAILURE + R"(error 2 (not found): "No such file or directory")",
                       READ_FAILURE + R"(error 21 (is a directory): "Is a directory")",
                       READ_FAILURE + R"(error 21 (is a directory): "Is a directory")",
                       "failed printing to stdout: No space left on device (os error 28)",
                       "failed printing to stdout: Broken pipe (os error 32)",
                       "failed printing to stdout: File too large (os error 27)"};

// True when `text` is "src/", a path of lowercase letters, digits, '_' and '/', ".cpp", then
// ":N:M".
bool is_source_place(std::string_view text) {
  const std::size_t extension = text.find(".cpp:");
  if (!text.starts_with("src/") || extension == std::string_view::npos ||
      text.substr(0, extension).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_/") !=
          std::string_view::npos) {
    return false;
  }
  const std::string_view numbers = text.substr(extension + 5);
  const std::size_t colon = numbers.find(':');
  return colon != std::string_view::npos && colon > 0 && colon + 1 < numbers.size() &&
         numbers.find_first_not_of("0123456789:") == std::string_view::npos &&
         numbers.find(':', colon + 1) == std::string_view::npos;
}

// The frame: thread, message and place on the first line, the trace hint on the second.
void expect_failure(const Outcome& outcome, const std::string& message) {
  EXPECT_EQ(outcome.exit_status, 101);
  if (outcome.standard_output) {
    EXPECT_EQ(*outcome.standard_output, "");
  }
  const std::string& frame = outcome.standard_error;
  const std::string lead = "korvastel-hash: thread 'main' failed: " + message + ", at ";
  const std::size_t first_end = frame.find('\n');
  ASSERT_TRUE(frame.starts_with(lead) && first_end != std::string::npos) << frame;
  EXPECT_TRUE(is_source_place(std::string_view(frame).substr(lead.size(), first_end - lead.size())))
      << frame;
  EXPECT_EQ(
      frame.substr(first_end + 1),
      "note: set the environment variable KORVASTEL_HASH_TRACE=1 to show the trace of calls\n");
}

// The place that the frame's first line names.
std::string failure_place(const Outcome& outcome) {
  const std::string& frame = outcome.standard_error;
  const std::size_t end = frame.find('\n');
  const std::size_t at = frame.rfind(", at ", end);
  return at == std::string::npos ? "" : frame.substr(at + 5, end - at - 5);
}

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

// Leaves a socket file at `path`, as a program that binds a local socket does; it stays behind
// when the socket is closed.
void make_socket_file(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socket, 0);
  EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << std::strerror(errno);
  ::close(socket);
}

TEST(EndToEnd, FailsWithTheFrameAndStatus101) {
  ScratchFolder folder;
  const std::string image_path = folder.write_file("image.bin", image().bytes);
  const std::string odd_path = folder.write_file("odd.bin", "abcde");
  const std::string zero_path = folder.write_file("zero.bin", std::string(2352, '\0'));
  const std::string empty_path = folder.write_file("empty.bin", "");

  struct Case {
    const char* what;
    Invocation invocation;
    std::string message_pattern;
  };
  const Case cases[] = {
      {"two arguments, both existing files",
       {.arguments = {tool_path(image_path), tool_path(image_path)},
        .standard_input = StandardInput::pipe,
        .input = image().bytes},
       "expected 0 or 1 files"},
      {"an option-like argument is a path", {.arguments = {"-h"}}, ERRORS.missing_file},
      {"missing file",
       {.arguments = {tool_path(folder.path() + "/missing.bin")}},
       ERRORS.missing_file},
      {"missing folder on the way",
       {.arguments = {tool_path(folder.path() + "/missing/x.bin")}},
       ERRORS.missing_folder},
      {"a folder as the path", {.arguments = {tool_path(folder.path())}}, ERRORS.folder_opened},
      {"a file's length not a multiple of 4",
       {.arguments = {tool_path(odd_path)}},
       "the input length is not a multiple of 4: 4 != 5"},
      {"a file of zero samples only", {.arguments = {tool_path(zero_path)}}, NO_DATA},
      {"an empty file", {.arguments = {tool_path(empty_path)}}, NO_DATA},
      {"standard input that cannot be read (a folder)",
       {.standard_input = StandardInput::file, .input_path = folder.path()},
       ERRORS.folder_read},
      {"empty standard input", {}, NO_DATA},
      {"a standard input of odd length",
       {.standard_input = StandardInput::pipe, .input = "abcdefg"},
       "the input length is not a multiple of 4: 4 != 7"},
  };
  std::map<std::string, std::string> places;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run_tool(c.invocation);
    expect_failure(outcome, c.message_pattern);
    places[c.what] = failure_place(outcome);
  }
  // A folder is refused where it is opened, like a missing file, not where a read fails.
  EXPECT_EQ(places["a folder as the path"], places["missing file"]);
  EXPECT_NE(places["a folder as the path"],
            places["standard input that cannot be read (a folder)"]);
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

TEST(EndToEnd, AStandardStreamOpenTheWrongWayFailsTheRun) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine turns the EBADF of a Linux descriptor open the wrong way into an "
                    "invalid-handle error, which a Windows program must take for a missing "
                    "stream; only the Windows unit tests can hand it a handle without the access";
  }
  // Open, but not for what the tool does with it: a failure, not a missing stream.
  struct Case {
    const char* what;
    Invocation invocation;
    std::string message;
  };
  const Case cases[] = {
      {"standard input open for writing only",
       {.standard_input = StandardInput::write_only},
       READ_FAILURE + R"(error 9 (uncategorized): "Bad file descriptor")"},
      {"standard output open for reading only",
       {.standard_input = StandardInput::pipe,
        .input = image().bytes,
        .standard_output = StandardOutput::read_only},
       "failed printing to stdout: Bad file descriptor (os error 9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_failure(run_tool(c.invocation), c.message);
  }
}

TEST(EndToEnd, WaitsForRoomInAFullNonBlockingStandardError) {
  if (const std::optional<std::string> why = why_pipe_waits_cannot_be_seen()) {
    GTEST_SKIP() << *why;
  }
  // The diagnostic meets standard error full; the harness makes room only once the tool waits
  // for it. Dropped or cut, the diagnostic would not come back whole.
  expect_failure(run_tool({.standard_input = StandardInput::pipe,
                           .input = "abcdefg",
                           .standard_error = StandardError::full_nonblocking_pipe}),
                 "the input length is not a multiple of 4: 4 != 7");
}

// Which of standard output and error a run starts with closed.
struct ClosedOutputs {
  const char* what;
  bool output;
  bool error;
};
const ClosedOutputs CLOSED_OUTPUTS[] = {
    {"none", false, false}, {"1", true, false}, {"2", false, true}, {"1 2", true, true}};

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

TEST(EndToEnd, RefusedAccessIsReportedAsPermissionDenied) {
  if (TOOL_IS_WINDOWS) {
    GTEST_SKIP() << "Wine runs a prefix only for the user who owns it, so the tool cannot be "
                    "started as another user, and Windows access rights have no counterpart in "
                    "Wine's files";
  }
  if (::geteuid() == 0 && ::getpwnam("nobody") == nullptr) {
    GTEST_SKIP() << "running as root and there is no user 'nobody' to drop to";
  }
  // The user dropped to must reach both the file and the tool, wherever the project sits (a
  // home folder that others cannot enter, say): a copy of the tool sits beside the file.
  ScratchFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  for (std::filesystem::path above = std::filesystem::path(folder.path()).parent_path();
       above != above.parent_path(); above = above.parent_path()) {
    struct stat status {};
    if (::stat(above.c_str(), &status) == 0 && (status.st_mode & S_IXOTH) == 0) {
      GTEST_SKIP() << "the temporary folder lies in " << above
                   << ", which other users cannot enter, so the unprivileged user cannot reach "
                      "a file there (set TMPDIR to a folder they can reach)";
    }
  }
  const std::string tool = folder.path() + "/korvastel-hash";
  std::filesystem::copy_file(built_tool_path(), tool);
  const std::string path = folder.write_file("secret.bin", image().bytes);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  expect_failure(run_tool({.arguments = {path}, .as_unprivileged_user = true, .tool = tool}),
                 READ_FAILURE + R"(error 13 (permission denied): "Permission denied")");
}

TEST(EndToEnd, ReportWriteFailures) {
  struct Case {
    const char* what;
    StandardOutput output;
    std::string message;
  };
  const Case cases[] = {
      {"full device", StandardOutput::full_device, ERRORS.device_full},
      {"pipe whose reader has closed", StandardOutput::pipe_without_reader, ERRORS.reader_closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_failure(run_tool({.standard_input = StandardInput::pipe,
                             .input = image().bytes,
                             .standard_output = c.output}),
                   c.message);
  }
}

TEST(EndToEnd, FailedSecondLineKeepsTheDigestLine) {
  // A file-size limit on the output file. At the end of the 65-byte digest line the second
  // line's first write fails outright; inside the second line the system takes part of it, and
  // the refused rest must still fail the run rather than leave a cut line behind with status 0.
  const rlim_t limits[] = {65, 70};
  for (const rlim_t limit : limits) {
    SCOPED_TRACE(limit);
    const Outcome outcome = run_tool(
        {.standard_input = StandardInput::pipe, .input = image().bytes, .file_size_limit = limit});
    EXPECT_EQ(outcome.exit_status, 101);
    EXPECT_EQ(outcome.standard_output, image().expected_report.substr(0, limit));
    EXPECT_NE(outcome.standard_error.find(ERRORS.over_size_limit + ", at src/report/"),
              std::string::npos)
        << outcome.standard_error;
  }
}

TEST(EndToEnd, WithoutStandardOutputTheReportIsDroppedSilently) {
  const Outcome outcome = run_tool({.standard_input = StandardInput::pipe,
                                    .input = image().bytes,
                                    .standard_output = StandardOutput::closed});
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.standard_error, "");
}

// The image's first 300,000 bytes, for the sockets: 1000 zero samples, then data that is nowhere
// zero. Longer than the longest message the tool takes (256 KiB), so that one message of it all
// cannot be read whole.
std::string socket_input() {
  return image().bytes.substr(0, 300'000);
}

// Packets keep their boundaries as datagrams do, and a plain read would cut them the same way.
const StandardInput MESSAGE_SOCKETS[] = {StandardInput::datagram_socket,
                                         StandardInput::seqpacket_socket};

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

TEST(EndToEnd, ClosedStandardStreamsStayClosed) {
  // The tool's own descriptors never take the number of a closed standard stream: a closed
  // output drops the report, a closed error drops the diagnostic without changing the status,
  // and a closed input beside a named file is never read. The input is never written to. (A
  // closed input without a named file: WithoutStandardInputTheInputIsEmpty.)
  const std::string& bytes = TINY_IMAGE;
  const std::string& report = TINY_IMAGE_REPORT;
  ScratchFolder folder;
  const std::string path = folder.write_file("tiny.img", bytes);
  struct Source {
    const char* what;
    bool named;
    StandardInput input;
  };
  const Source sources[] = {
      {"named file", true, StandardInput::empty_pipe},
      {"named file without standard input", true, StandardInput::closed},
      {"standard input", false, StandardInput::file},
  };
  for (const Source& source : sources) {
    for (const ClosedOutputs& closed : CLOSED_OUTPUTS) {
      SCOPED_TRACE(std::string(source.what) + ", closed: " + closed.what);
      Invocation invocation{
          .standard_input = source.input,
          .input_path = path,
          .standard_output = closed.output ? StandardOutput::closed : StandardOutput::captured,
          .standard_error = closed.error ? StandardError::closed : StandardError::captured};
      if (source.named) {
        invocation.arguments = {tool_path(path)};
      }
      const Outcome outcome = run_tool(invocation);
      EXPECT_EQ(outcome.exit_status, 0);
      EXPECT_EQ(outcome.standard_output,
                closed.output ? std::nullopt : std::optional<std::string>(report));
      EXPECT_EQ(outcome.standard_error, "");
      EXPECT_EQ(read_file(path), bytes);
    }
  }
}

TEST(EndToEnd, StartsItsDigestLibraryBeforeTheInputTakesTheLastDescriptor) {
  if (TOOL_IS_WINDOWS || TOOL_IS_EMULATED) {
    GTEST_SKIP() << "Wine and the emulator need descriptors of their own beyond such a limit";
  }
  // Descriptors 0 to 2 and one more: the named file takes the last one the tool may have.
  ScratchFolder folder;
  const std::string path = folder.write_file("image.bin", image().bytes);
  struct Case {
    const char* what;
    Invocation invocation;
  };
  const Case cases[] = {
      {"named file", {.arguments = {path}, .descriptor_limit = 4}},
      {"standard input",
       {.standard_input = StandardInput::file, .input_path = path, .descriptor_limit = 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run_tool(c.invocation);
    EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
    EXPECT_EQ(outcome.standard_output, image().expected_report);
  }
}

TEST(EndToEnd, UnderADescriptorLimitOfThreeOrLessTheInputIsReadOrTheLimitNamed) {
#ifdef KORVASTEL_SANITIZED
  GTEST_SKIP() << "AddressSanitizer needs descriptors of its own as the tool starts, beyond such "
                  "a limit (it fails or spins there before the tool's code runs)";
#endif
  if (TOOL_IS_WINDOWS || TOOL_IS_EMULATED) {
    GTEST_SKIP() << "Wine and the emulator need descriptors of their own beyond such a limit";
  }
  // No descriptor above the standard streams is allowed, so the named file lands on the lowest
  // closed stream and cannot be moved above them. On a closed standard input it is read there;
  // in a closed output's place it must fail with the limit, not take the stream's place.
  const std::string& bytes = TINY_IMAGE;
  const std::string& report = TINY_IMAGE_REPORT;
  ScratchFolder folder;
  const std::string path = folder.write_file("tiny.img", bytes);
  const std::string too_many = READ_FAILURE + R"(error 24 (uncategorized): "Too many open files")";
  struct Case {
    const char* what;
    rlim_t limit;
    StandardInput input;
    StandardOutput output;
    StandardError error;
    bool reported;  // false: the run fails with the limit
  };
  const Case cases[] = {
      {"limit 1, standard input closed", 1, StandardInput::closed, StandardOutput::captured,
       StandardError::captured, true},
      {"limit 3, standard input closed", 3, StandardInput::closed, StandardOutput::captured,
       StandardError::captured, true},
      {"limit 2, standard output closed", 2, StandardInput::empty_pipe, StandardOutput::closed,
       StandardError::captured, false},
      {"limit 3, standard error closed", 3, StandardInput::empty_pipe, StandardOutput::captured,
       StandardError::closed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = run_tool({.arguments = {path},
                                      .standard_input = c.input,
                                      .standard_output = c.output,
                                      .standard_error = c.error,
                                      .descriptor_limit = c.limit});
    if (c.reported) {
      EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
      EXPECT_EQ(outcome.standard_output, report);
      EXPECT_EQ(outcome.standard_error, "");
    } else if (c.error == StandardError::captured) {
      expect_failure(outcome, too_many);
    } else {
      EXPECT_EQ(outcome.exit_status, 101);
      EXPECT_EQ(outcome.standard_output, "");
    }
    EXPECT_EQ(read_file(path), bytes);
  }
}

TEST(EndToEnd, ADigestLibraryThatCannotStartFailsTheRun) {
  if (const std::optional<std::string> why = why_nothing_can_be_preloaded()) {
    GTEST_SKIP() << *why;
  }
#ifndef KORVASTEL_HASH_WINDOWS
  ScratchFolder folder;
  const std::string path = folder.write_file("image.bin", image().bytes);
  // The library's set-up ends the process itself on these; whatever it writes first, the run
  // must end with the tool's frame.
  const std::string stopped = "the SHA-1 library could not start: it stopped in its own set-up";
  // What opening the FIPS setting may meet; the library lets only a missing or forbidden file
  // pass. Every version the tool supports stops in its set-up on these, so they keep the catch
  // tested wherever the suite runs.
  const int unreadable_fips_setting[] = {ENFILE, EMFILE, EIO, EPERM, ENOMEM};
  enum class End {
    report,             // the image's report
    failure,            // the frame with `failure`, after whatever the library wrote
    report_or_stopped,  // either the report or the frame with `stopped`, never anything else
    killed_by_sigabrt,  // as at any other moment of the run
  };
  struct Case {
    std::string what;
    const char* library;
    std::string fips_setting;
    End end;
    std::string failure;
  };
  std::vector<Case> cases{
      {"an older library", KORVASTEL_REFUSING_GCRYPT_VERSION, "", End::failure,
       "the SHA-1 library could not start: it is older than version " GCRYPT_VERSION
       ", which the tool was built with"},
      // Some versions of the library test themselves in FIPS mode and stop without entropy,
      // others start: a stop must be the tool's own failure, a start the right report.
      {"FIPS mode on, no entropy", KORVASTEL_TROUBLED_LIBRARY_SET_UP, "on, no entropy",
       End::report_or_stopped, stopped},
      // The same set-up with entropy: the stand-in itself lets a sound library start.
      {"FIPS mode on", KORVASTEL_TROUBLED_LIBRARY_SET_UP, "on", End::report, ""},
      {"SHA-1 refused by the library", KORVASTEL_REFUSING_SHA1, "", End::failure,
       "the SHA-1 digest could not start: Invalid digest algorithm"},
      // Only the library's own abort is its failure; a signal another process sends in the
      // set-up is no failure of the library's.
      {"SIGABRT from another process in the set-up", KORVASTEL_TROUBLED_LIBRARY_SET_UP,
       "SIGABRT from outside", End::killed_by_sigabrt, ""},
  };
  for (const int error : unreadable_fips_setting) {
    cases.push_back({"FIPS setting unreadable: " + std::string(std::strerror(error)),
                     KORVASTEL_TROUBLED_LIBRARY_SET_UP, std::to_string(error), End::failure,
                     stopped});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto environment = preloading(c.library);
    environment.emplace_back("KORVASTEL_TEST_FIPS_SETTING", c.fips_setting);
#ifdef KORVASTEL_SANITIZED
    if (c.failure == stopped) {
      // What the library allocated in the set-up it gave up on is left for the process's end.
      for (auto& [name, value] : environment) {
        if (name == "ASAN_OPTIONS") {
          value += ":detect_leaks=0";
        }
      }
    }
#endif
    Outcome outcome = run_tool({.arguments = {path}, .environment = environment});
    if (c.end == End::killed_by_sigabrt) {
      EXPECT_EQ(outcome.signal, SIGABRT) << outcome.standard_error;
      continue;
    }
    if (c.end == End::report || (c.end == End::report_or_stopped && outcome.exit_status == 0)) {
      EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
      EXPECT_EQ(outcome.standard_output, image().expected_report);
      continue;
    }
    // The library's own words, if any, come before the frame, which is whole.
    const std::size_t frame = outcome.standard_error.find("korvastel-hash: thread 'main' failed: ");
    if (frame == std::string::npos) {
      ADD_FAILURE() << "no frame: " << outcome.standard_error;
      continue;
    }
    outcome.standard_error.erase(0, frame);
    expect_failure(outcome, c.failure);
  }
#endif
}

TEST(EndToEnd, AFailedReportWriteIsTriedOnceMoreAtExit) {
  if (const std::optional<std::string> why = why_nothing_can_be_preloaded()) {
    GTEST_SKIP() << *why;
  }
#ifndef KORVASTEL_HASH_WINDOWS
  // The digest line's write fails and fails the run; the line is still put out once as the tool
  // ends, and the second line, never reached, is not.
  const Outcome outcome =
      run_tool({.standard_input = StandardInput::pipe,
                .input = image().bytes,
                .environment = preloading(KORVASTEL_FAILING_FIRST_OUTPUT_WRITE)});
  EXPECT_EQ(outcome.exit_status, 101);
  const std::string& report = image().expected_report;
  EXPECT_EQ(outcome.standard_output, report.substr(0, report.find('\n') + 1));
  const std::string lead =
      "korvastel-hash: thread 'main' failed: failed printing to stdout: Input/output error (os "
      "error 5), at src/report/";
  EXPECT_TRUE(outcome.standard_error.starts_with(lead)) << outcome.standard_error;

  // On one pipe for both streams: the diagnostic comes whole first, then the line put out as
  // the tool ends.
  const Outcome shared =
      run_tool({.standard_input = StandardInput::pipe,
                .input = image().bytes,
                .standard_output = StandardOutput::shared_with_standard_error,
                .environment = preloading(KORVASTEL_FAILING_FIRST_OUTPUT_WRITE)});
  EXPECT_EQ(shared.exit_status, 101);
  EXPECT_EQ(shared.standard_error,
            outcome.standard_error + report.substr(0, report.find('\n') + 1));
#endif
}

TEST(EndToEnd, AFailedWaitOnAnEmptyNonBlockingPipeFailsTheRun) {
  if (const std::optional<std::string> why = why_nothing_can_be_preloaded()) {
    GTEST_SKIP() << *why;
  }
  if (const std::optional<std::string> why = why_pipe_waits_cannot_be_seen()) {
    GTEST_SKIP() << *why;
  }
#ifndef KORVASTEL_HASH_WINDOWS
  // The wait fails once; retried, the read would find the pipe empty again, and the tool would
  // either spin or wait again and report what came later as if nothing had failed.
  const Outcome outcome = run_tool({.standard_input = StandardInput::nonblocking_pipe,
                                    .input = image().bytes,
                                    .environment = preloading(KORVASTEL_FAILING_FIRST_POLL)});
  expect_failure(outcome, READ_FAILURE + R"(error 12 (out of memory): "Cannot allocate memory")");
#endif
}

// A sparse file of `size` bytes whose given samples are set; the rest reads as zero bytes.
void write_sparse_image(const std::string& path, std::uint64_t size,
                        const std::vector<std::pair<std::uint64_t, std::string>>& samples) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::ftruncate(descriptor, static_cast<off_t>(size)), 0);
  for (const auto& [offset, bytes] : samples) {
    ASSERT_EQ(::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
  }
  ::close(descriptor);
}

// The report for a span made of `first`, `zero_count` zero bytes and `last`, hashed by another
// library than the tool's.
std::string report_of_span(const std::string& first, std::uint64_t zero_count,
                           const std::string& last, const std::string& start_line) {
  return DIGEST_LINE_PREFIX + ReferenceSha1().feed(first).feed_zeros(zero_count).feed(last).hex() +
         "\n" + start_line;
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
std::uint64_t expected_read_size() {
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
std::optional<std::uint64_t> read_position(int process, const std::string& path) {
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
