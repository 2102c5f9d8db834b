// The POSIX platform layer, in process: standard input and output in the states a process can be
// started with, set up on this process's own descriptors 0 and 1. Where timing alone would decide
// what the system answers (a pipe still empty when it is read, a read that a signal interrupts),
// this program stands in for the C library's poll() and read(), which the platform layer linked
// into it then calls, so that each case meets its situation every time it runs.
//
// A fortified read() or poll() would be inline code of the C library's headers, which this file
// replaces with its own definitions.
#undef _FORTIFY_SOURCE
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/descriptors_posix.h"
#include "platform/input_source.h"
#include "platform/process_start.h"
#include "platform/processor_cache.h"
#include "platform/standard_streams.h"
#include "read_to_end.h"
#include "write_whole.h"

namespace {

// What the stand-ins do. A case sets them up and reads them back; no case runs beside another.
struct StandIns {
  // At the first wait for a descriptor to become ready, `delivery` is written to this pipe, which
  // is then closed: so the data arrives only after a read found the pipe empty.
  int delivery_pipe = -1;
  std::string_view delivery;
  int waits = 0;
  // Reads of descriptor 0 still to be answered as if a signal had interrupted them.
  int interruptions_due = 0;
  int interruptions_given = 0;
};
StandIns g_stand_ins;

using korvastel::testing::write_whole;

}  // namespace

extern "C" int poll(pollfd* descriptors, nfds_t count, int timeout_ms) {
  // Only the platform layer waits in this program, and only for the standard stream at hand.
  ++g_stand_ins.waits;
  if (g_stand_ins.delivery_pipe >= 0) {
    write_whole(g_stand_ins.delivery_pipe, g_stand_ins.delivery);
    ::close(g_stand_ins.delivery_pipe);
    g_stand_ins.delivery_pipe = -1;
  }
  const timespec timeout{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1'000'000};
  return ::ppoll(descriptors, count, timeout_ms < 0 ? nullptr : &timeout, nullptr);
}

extern "C" ssize_t read(int descriptor, void* buffer, size_t size) {
  if (descriptor == 0 && g_stand_ins.interruptions_due > 0) {
    --g_stand_ins.interruptions_due;
    ++g_stand_ins.interruptions_given;
    errno = EINTR;
    return -1;
  }
  return ::syscall(SYS_read, descriptor, buffer, size);
}

namespace korvastel::platform {
namespace {

// Makes `replacement` this process's descriptor `which`, or closes `which` for -1, until it goes
// out of scope; then puts the original back. Checks wait until then: with descriptor 1 swapped,
// the test's own report would go to the case's output.
class DescriptorSwap {
public:
  DescriptorSwap(int which, int replacement)
      : which_(which), saved_(::fcntl(which, F_DUPFD_CLOEXEC, 3)) {
    if (replacement >= 0) {
      ::dup2(replacement, which);
      ::close(replacement);
    } else {
      ::close(which);
    }
  }
  DescriptorSwap(const DescriptorSwap&) = delete;
  DescriptorSwap& operator=(const DescriptorSwap&) = delete;
  ~DescriptorSwap() {
    if (saved_ >= 0) {
      ::dup2(saved_, which_);
      ::close(saved_);
    } else {
      ::close(which_);
    }
  }

private:
  int which_;
  int saved_;
};

struct Pipe {
  int read = -1;
  int write = -1;
};
Pipe make_pipe(int read_end_flags = 0) {
  std::array<int, 2> ends{-1, -1};
  EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
  if (read_end_flags != 0) {
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | read_end_flags);
  }
  return {ends[0], ends[1]};
}

using testing::ReadToEnd;

ReadToEnd read_standard_input() {
  InputSource input = InputSource::standard_input();
  return testing::read_source_to_end(input);
}

TEST(Arguments, AreWhatMainWasGivenWithTheProgramNameAlwaysFirst) {
  std::array<char*, 3> given{const_cast<char*>("/usr/bin/korvastel-hash"), const_cast<char*>("-h"),
                             nullptr};
  EXPECT_EQ(arguments(2, given.data()),
            (std::vector<NativeString>{"/usr/bin/korvastel-hash", "-h"}));
  // A process can be started without even its own name.
  EXPECT_EQ(arguments(0, given.data() + 2), std::vector<NativeString>{"korvastel-hash"});
}

TEST(StandardInput, ReadsToTheEndOrFailsAsTheDescriptorAllows) {
  const std::string sent = "disc image bytes";
  struct Case {
    const char* what;
    int (*descriptor_0)(const std::string& sent);  // what becomes descriptor 0; -1: none
    std::string bytes;
    ErrorCode error;
    int waits;
    int interruptions;
  };
  const Case cases[] = {
      {"an empty non-blocking pipe is waited for, not failed: the data comes after the first read",
       [](const std::string& bytes) {
         const Pipe pipe = make_pipe(O_NONBLOCK);
         g_stand_ins.delivery_pipe = pipe.write;
         g_stand_ins.delivery = bytes;
         return pipe.read;
       },
       sent, 0, 1, 0},
      {"a read that a signal interrupts is made again",
       [](const std::string& bytes) {
         const Pipe pipe = make_pipe();
         write_whole(pipe.write, bytes);
         ::close(pipe.write);
         g_stand_ins.interruptions_due = 1;
         return pipe.read;
       },
       sent, 0, 0, 1},
      {"no descriptor 0 at all: an empty input", [](const std::string&) { return -1; }, "", 0, 0,
       0},
      {"descriptor 0 open for writing only: a failure, not a missing input",
       [](const std::string&) { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }, "", EBADF, 0,
       0},
      {"a folder as descriptor 0: a failure",
       [](const std::string&) { return ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }, "",
       EISDIR, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_stand_ins = StandIns{};
    ReadToEnd read;
    {
      const DescriptorSwap swap(0, c.descriptor_0(sent));
      read = read_standard_input();
    }
    EXPECT_EQ(read.bytes, c.bytes);
    EXPECT_EQ(read.end.error, c.error);
    EXPECT_EQ(g_stand_ins.waits, c.waits);
    EXPECT_EQ(g_stand_ins.interruptions_given, c.interruptions);
  }
  g_stand_ins = StandIns{};
}

TEST(StandardOutput, WritesDropsOrFailsAsTheDescriptorAllows) {
  const std::string line = "line\n";
  struct Case {
    const char* what;
    const char* path;  // opened as descriptor 1; null: none
    int flags;
    WriteOutcome::Status status;
    std::size_t count;
    ErrorCode error;
  };
  const Case cases[] = {
      {"a device without room", "/dev/full", O_WRONLY, WriteOutcome::Status::failed, 0, ENOSPC},
      {"no descriptor 1 at all: the line is dropped", nullptr, 0, WriteOutcome::Status::no_output,
       0, EBADF},
      {"descriptor 1 open for reading only: a failure, not a missing output", "/dev/null", O_RDONLY,
       WriteOutcome::Status::failed, 0, EBADF},
      {"a device that takes everything", "/dev/null", O_WRONLY, WriteOutcome::Status::written,
       line.size(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteOutcome outcome;
    {
      const DescriptorSwap swap(1, c.path == nullptr ? -1 : ::open(c.path, c.flags | O_CLOEXEC));
      outcome = write_standard_output(text_bytes(line));
    }
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.count, c.count);
    EXPECT_EQ(outcome.error, c.error);
  }
}

// A process started without standard output, with a file opened afterwards the plain way (as a
// library, or another thread in the moment before a descriptor is moved, would open it). Held
// from the start, the missing output keeps its number: the file lands elsewhere and a write finds
// no output, where otherwise it would meet the file. In a child: the hold is for the process.
TEST(StandardOutput, OneMissingAtTheStartStaysMissingWhateverIsOpenedLater) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held at the start" : "not held");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(1);
      if (held) {
        hold_missing_standard_streams();
      }
      const int file = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
      const WriteOutcome outcome = write_standard_output(text_bytes("verdict\n"));
      ::_exit((file == 1 ? 1 : 0) | (outcome.status == WriteOutcome::Status::no_output ? 0 : 2) |
              (is_open(1) ? 4 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Unheld, the file takes number 1 and the write meets it: the fault the hold prevents.
    EXPECT_EQ(WEXITSTATUS(status), held ? 0 : 1 | 2 | 4);
  }
}

TEST(OpenFile, AFileCutShortWhileItIsReadEndsWhereItWasCut) {
  std::string path = ::testing::TempDir() + "korvastel-cut-XXXXXX";
  const int file = ::mkstemp(path.data());
  ASSERT_GE(file, 0);
  write_whole(file, "0123456789abcdefghijklmnopqrstuvwxyz");
  ::close(file);

  auto opened = InputSource::open_file(path);
  ASSERT_TRUE(std::holds_alternative<InputSource>(opened)) << std::get<ErrorCode>(opened);
  InputSource& input = std::get<InputSource>(opened);
  std::array<std::byte, 16> buffer{};
  std::string bytes;
  InputSource::ReadOutcome outcome = input.read(buffer);
  bytes.append(reinterpret_cast<const char*>(buffer.data()), outcome.count);
  // Cut after the first read and inside what the next read would take.
  ASSERT_EQ(::truncate(path.c_str(), 20), 0);
  while ((outcome = input.read(buffer)).count > 0) {
    bytes.append(reinterpret_cast<const char*>(buffer.data()), outcome.count);
  }
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(bytes, "0123456789abcdefghij");
  ::unlink(path.c_str());
}

TEST(StandardInput, APipeIsEnlargedToTheReadSizeAndNeverShrunk) {
  const Pipe pipe = make_pipe();
  const int held_at_first = ::fcntl(pipe.read, F_GETPIPE_SZ);
  ASSERT_GT(held_at_first, 0);
  ASSERT_LT(held_at_first, 256 * 1024) << "the system's pipes already hold a read's worth";
  int after_enlarging = 0;
  int after_shrinking = 0;
  {
    const DescriptorSwap swap(0, pipe.read);
    InputSource input = InputSource::standard_input();
    input.fit_pipe_to(std::size_t{256} * 1024);
    after_enlarging = ::fcntl(0, F_GETPIPE_SZ);
    // A smaller read size leaves the writer the room it has.
    input.fit_pipe_to(std::size_t{16} * 1024);
    after_shrinking = ::fcntl(0, F_GETPIPE_SZ);
  }
  ::close(pipe.write);
  EXPECT_EQ(after_enlarging, 256 * 1024);
  EXPECT_EQ(after_shrinking, 256 * 1024);
}

// A cache folder as sysfs lays it out: index<N>/level, type and size for each cache.
class CacheFolder {
public:
  struct Cache {
    const char* level;
    const char* type;
    const char* size;
  };
  explicit CacheFolder(std::initializer_list<Cache> caches)
      : path_(::testing::TempDir() + "korvastel-cache-" + std::to_string(::getpid()) + "-" +
              std::to_string(next_++)) {
    int index = 0;
    for (const Cache& cache : caches) {
      const std::filesystem::path folder = path_ / ("index" + std::to_string(index++));
      std::filesystem::create_directories(folder);
      std::ofstream(folder / "level") << cache.level << "\n";
      std::ofstream(folder / "type") << cache.type << "\n";
      std::ofstream(folder / "size") << cache.size << "\n";
    }
  }
  CacheFolder(const CacheFolder&) = delete;
  CacheFolder& operator=(const CacheFolder&) = delete;
  ~CacheFolder() { std::filesystem::remove_all(path_); }
  std::string path() const { return path_.string(); }

private:
  static inline int next_ = 0;
  std::filesystem::path path_;
};

TEST(ProcessorCache, Level2FromTheCLibraryThenFromSysfsOrNone) {
  const CacheFolder usual({{"1", "Data", "48K"},
                           {"1", "Instruction", "32K"},
                           {"2", "Unified", "1024K"},
                           {"3", "Unified", "32768K"}});
  const CacheFolder split(
      {{"1", "Data", "32K"}, {"2", "Instruction", "256K"}, {"2", "Data", "2M"}});
  const CacheFolder unreadable_size({{"1", "Data", "32K"}, {"2", "Unified", "big"}});
  const CacheFolder beyond_any_cache({{"2", "Unified", "2048M"}});
  const CacheFolder no_level2({{"1", "Data", "32K"}, {"3", "Unified", "8192K"}});
  const std::string missing = ::testing::TempDir() + "korvastel-no-such-cache-folder";
  struct Case {
    const char* what;
    long c_library_figure;
    std::string folder;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"the C library's figure comes first", 512L * 1024, usual.path(), 512 * 1024},
      {"without it, sysfs's level 2 cache", 0, usual.path(), 1024 * 1024},
      {"a failed sysconf is no figure", -1, usual.path(), 1024 * 1024},
      {"a level 2 instruction cache is passed over for the data cache", 0, split.path(),
       2 * 1024 * 1024},
      {"a size sysfs gives in no known form is none", 0, unreadable_size.path(), std::nullopt},
      {"a size beyond any cache's is none, not a wrapped number", 0, beyond_any_cache.path(),
       std::nullopt},
      {"no level 2 cache listed", 0, no_level2.path(), std::nullopt},
      {"neither source says: none", 0, missing, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(level2_cache_size_from(c.c_library_figure, c.folder), c.expected);
  }
}

}  // namespace
}  // namespace korvastel::platform
