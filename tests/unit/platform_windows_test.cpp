// The Windows platform layer, in process: the cases a test harness outside Windows cannot set up
// (a missing standard handle, a file held by another opener, a console, an exhausted heap).
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_watch.h"
#include "import_patch_windows.h"
#include "platform/error_text.h"
#include "platform/input_source.h"
#include "platform/out_of_memory.h"
#include "platform/process_start.h"
#include "platform/processor_cache.h"
#include "platform/standard_streams.h"
#include "read_to_end.h"

namespace korvastel::platform {
namespace {

// No arguments are passed in, so the words can only come from the process's own command line. The
// checks hold only when the program is named unit_tests.exe and its first argument is a test
// filter.
TEST(Arguments, ComeFromTheCommandLineWhateverMainWasGiven) {
  const std::vector<NativeString> words = arguments(0, nullptr);
  ASSERT_FALSE(words.empty());
  EXPECT_TRUE(words[0].ends_with(L"unit_tests.exe")) << std::filesystem::path(words[0]).string();
  // The test runner names the test to run after the program.
  ASSERT_GE(words.size(), 2U);
  EXPECT_TRUE(words[1].starts_with(L"--gtest_filter=")) << std::filesystem::path(words[1]).string();
}

TEST(SystemMessage, GivesTheSystemTextOrSaysWhyThereIsNone) {
  const SystemMessage known = system_message(ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(known.found);
  // This stops the test instead of going on, because back() on an empty string is undefined.
  ASSERT_FALSE(known.text.empty());
  EXPECT_NE(known.text.back(), '\n');  // the table's trailing line break is removed
  EXPECT_NE(known.text.back(), ' ');

  // No message table has text for this number.
  const SystemMessage unknown = system_message(0x3FFF);
  EXPECT_FALSE(unknown.found);
  // When there is no text, the message names the call that failed and its error code in decimal,
  // here 317.
  EXPECT_EQ(unknown.text,
            "FormatMessageW() returned error " + std::to_string(ERROR_MR_MID_NOT_FOUND));
}

// Swaps one standard handle for the test's duration.
class StandardHandleSwap {
public:
  // The old handle is read before SetStdHandle replaces it. The swap acts on the whole process and
  // does not own the replacement: whoever opened that handle closes it.
  StandardHandleSwap(DWORD which, HANDLE replacement)
      : which_(which), original_(GetStdHandle(which)) {
    SetStdHandle(which_, replacement);
  }
  // A copy would put the original handle back a second time, perhaps in the middle of another
  // swap.
  StandardHandleSwap(const StandardHandleSwap&) = delete;
  StandardHandleSwap& operator=(const StandardHandleSwap&) = delete;
  // Runs also when a failed ASSERT leaves the test early, so later tests get the real handle back.
  ~StandardHandleSwap() { SetStdHandle(which_, original_); }

private:
  DWORD which_;
  HANDLE original_;
};

// Has no destructor on purpose of use: each test closes the ends itself, as the moment an end
// closes is often what is being tested.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};
// The size 0 asks for the system's default buffer. The tests write first and read afterwards on
// one thread, so what they send must fit in that buffer or the write would block.
Pipe make_pipe() {
  Pipe pipe;
  EXPECT_NE(CreatePipe(&pipe.read, &pipe.write, nullptr, 0), 0);
  return pipe;
}

using testing::read_source_to_end;
using testing::ReadToEnd;

// For input that must end cleanly: neither a system error nor invalid text. The checks do not stop
// the test, so the bytes read so far are still returned for the caller to compare.
std::string read_all(InputSource& source) {
  const ReadToEnd read = read_source_to_end(source);
  EXPECT_EQ(read.end.error, 0);
  EXPECT_EQ(read.end.invalid_data_description, "");
  return read.bytes;
}

// Makes a single read of at most 256 bytes. The data must already be in the pipe: with the write
// end open and nothing written, ReadFile would wait forever.
std::string read_pipe(HANDLE pipe) {
  std::array<char, 256> received{};
  DWORD count = 0;
  EXPECT_NE(ReadFile(pipe, received.data(), static_cast<DWORD>(received.size()), &count, nullptr),
            0);
  return std::string(received.data(), count);
}

// A console that exists only for this program's calls: one given handle counts as a console,
// what is written to it is kept, and its reads answer from a script. Its calls allocate
// nothing, so that it can stand in where the heap is exhausted.
struct ConsoleRead {
  // UTF-16 units that one read hands over; ignored when `error` is set.
  std::u16string units;
  DWORD error = 0;  // when set, the read fails with it
};

struct ConsoleState {
  HANDLE handle = nullptr;
  // The real GetConsoleMode, kept to answer for handles other than `handle`.
  decltype(&GetConsoleMode) system_console_mode = nullptr;
  std::vector<ConsoleRead> reads;
  // Index of the next entry in `reads`; once it equals their number, reads come back empty.
  std::size_t reads_taken = 0;
  // An array of fixed size, so that keeping what is written needs no heap.
  std::array<wchar_t, 256> written{};
  std::size_t written_length = 0;
};
// The replacement functions are plain callbacks with no object passed to them, so their state is
// global. Only one ConsoleStandIn may therefore exist at a time.
ConsoleState g_console;

class ConsoleStandIn {
public:
  explicit ConsoleStandIn(HANDLE handle, std::vector<ConsoleRead> reads = {})
      : mode_("GetConsoleMode", reinterpret_cast<void*>(&console_mode)),
        write_("WriteConsoleW", reinterpret_cast<void*>(&write_console)),
        read_("ReadConsoleW", reinterpret_cast<void*>(&read_console)) {
    // Filled in the body because the original function's address comes from `mode_`, which must be
    // constructed first. Assigning a whole new state also resets the count of reads taken and the
    // text kept.
    g_console = ConsoleState{handle, reinterpret_cast<decltype(&GetConsoleMode)>(mode_.original()),
                             std::move(reads)};
  }
  ConsoleStandIn(const ConsoleStandIn&) = delete;
  ConsoleStandIn& operator=(const ConsoleStandIn&) = delete;
  ~ConsoleStandIn() { g_console = ConsoleState{}; }

  static std::wstring written() { return {g_console.written.data(), g_console.written_length}; }

private:
  // Code that asks for a handle's console mode to learn whether it is a console gets a yes for the
  // chosen handle. Other handles go to the system, so the rest of the process sees them as they
  // are.
  static BOOL WINAPI console_mode(HANDLE handle, DWORD* mode) {
    if (handle != g_console.handle) {
      return g_console.system_console_mode(handle, mode);
    }
    *mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    return TRUE;
  }
  static BOOL WINAPI write_console(HANDLE /*handle*/, const void* units, DWORD count,
                                   DWORD* written, void* /*reserved*/) {
    // Takes no more than the room left and reports that count as a success, so a long text ends in
    // a short write. The out-of-memory message below is 55 units long and fits in the 256.
    const std::size_t taken =
        std::min<std::size_t>(count, g_console.written.size() - g_console.written_length);
    std::copy_n(static_cast<const wchar_t*>(units), taken,
                g_console.written.data() + g_console.written_length);
    // Moves the end forward, so text written in several calls is kept as one run.
    g_console.written_length += taken;
    *written = static_cast<DWORD>(taken);
    return TRUE;
  }
  // Answers each call with one script entry, whichever handle is given, so the boundaries between
  // reads are exactly those of the script.
  static BOOL WINAPI read_console(HANDLE /*handle*/, void* units, DWORD capacity, DWORD* count,
                                  PCONSOLE_READCONSOLE_CONTROL /*control*/) {
    *count = 0;
    if (g_console.reads_taken == g_console.reads.size()) {
      return TRUE;  // nothing more was typed: an empty read
    }
    // The entry is used up even if it is a failure, so a caller that tries again after
    // ERROR_OPERATION_ABORTED gets the next one.
    const ConsoleRead& read = g_console.reads[g_console.reads_taken++];
    if (read.error != 0) {
      SetLastError(read.error);
      return FALSE;
    }
    // A script entry longer than the caller's buffer would be cut, which fails the test here; the
    // minimum below still keeps the copy within the buffer.
    EXPECT_LE(read.units.size(), capacity);
    *count = static_cast<DWORD>(std::min<std::size_t>(read.units.size(), capacity));
    std::copy_n(read.units.data(), *count, static_cast<char16_t*>(units));
    return TRUE;
  }

  testing::ImportPatch mode_;
  testing::ImportPatch write_;
  testing::ImportPatch read_;
};

TEST(StandardInput, EndsWhereThereIsNoInputToRead) {
  {
    SCOPED_TRACE("a process without standard input reads an empty input");
    const StandardHandleSwap swap(STD_INPUT_HANDLE, nullptr);
    InputSource input = InputSource::standard_input();
    EXPECT_EQ(read_all(input), "");
  }
  {
    SCOPED_TRACE("a handle the system calls invalid ends the input");
    const Pipe pipe = make_pipe();
    CloseHandle(pipe.write);
    // After this the variable still holds the old handle value, which no longer names anything
    // open. No handle may be opened before the read, as the system could give it the same value.
    CloseHandle(pipe.read);
    const StandardHandleSwap swap(STD_INPUT_HANDLE, pipe.read);
    InputSource input = InputSource::standard_input();
    EXPECT_EQ(read_all(input), "");
  }
  {
    SCOPED_TRACE("a pipe is read to its writer's close (a broken pipe), byte for byte");
    const Pipe pipe = make_pipe();
    // The length 9 is given because the text contains a zero byte, at which a plain literal would
    // end. The 0x1a, which ends console input, must pass through a pipe as data.
    const std::string sent("ab\r\ncd\0\x1a\xff", 9);
    DWORD written = 0;
    ASSERT_NE(
        WriteFile(pipe.write, sent.data(), static_cast<DWORD>(sent.size()), &written, nullptr), 0);
    // Without this close the reader would wait for more after the nine bytes instead of reaching
    // the end.
    CloseHandle(pipe.write);
    const StandardHandleSwap swap(STD_INPUT_HANDLE, pipe.read);
    InputSource input = InputSource::standard_input();
    EXPECT_EQ(read_all(input), sent);
    CloseHandle(pipe.read);
  }
}

TEST(StandardInput, ConsoleTextArrivesAsUtf8ReadByRead) {
  struct Case {
    const char* what;
    std::vector<ConsoleRead> reads;
    std::string bytes;
    std::string_view invalid_data_description;
  };
  const std::string_view unpaired_surrogate =
      "Windows stdin in console mode does not support non-UTF-16 input; encountered unpaired "
      "surrogate";
  // A read with an unpaired half yields none of its own text: from "a" and DE00 even the "a" is
  // dropped, leaving the "ok" line read before. A first half at the end of a read is held, since
  // the next read may complete it: D83D and DE00 make U+1F600, in UTF-8 f0 9f 98 80.
  const Case cases[] = {
      {"a read that Ctrl+C aborted is made again",
       {{u"", ERROR_OPERATION_ABORTED}, {u"ab\r\n"}, {u"\x1a"}},
       "ab\r\n",
       ""},
      {"characters of two and three bytes, and a pair split between two reads",
       {{u"h\u00e9 \u20ac \xD83D"}, {u"\xDE00\r\n"}, {u"\x1a"}},
       "h\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\r\n",
       ""},
      {"a second half without a first", {{u"ok\r\n"}, {u"a\xDE00"}}, "ok\r\n", unpaired_surrogate},
      {"a first half followed by a letter", {{u"\xD83Dx\r\n"}}, "", unpaired_surrogate},
      {"a first half whose next read starts with a letter",
       {{u"ab\xD83D"}, {u"x\r\n"}},
       "ab",
       unpaired_surrogate},
      {"the input ends while half a pair waits",
       {{u"ab\xD83D"}, {u"\x1a"}},
       "ab",
       unpaired_surrogate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Pipe pipe = make_pipe();  // its read end stands for the console's input
    const ConsoleStandIn console(pipe.read, c.reads);
    const StandardHandleSwap swap(STD_INPUT_HANDLE, pipe.read);
    InputSource input = InputSource::standard_input();
    // Not read_all, which would fail the cases that expect invalid text.
    const ReadToEnd read = read_source_to_end(input);
    EXPECT_EQ(read.bytes, c.bytes);
    // Invalid text is reported through the description alone; the system error stays 0.
    EXPECT_EQ(read.end.error, 0);
    EXPECT_EQ(read.end.invalid_data_description, c.invalid_data_description);
    CloseHandle(pipe.read);
    CloseHandle(pipe.write);
  }
}

// Allocations attempted while the out-of-memory message for `requested` is written to standard
// error, each of which failed as on an exhausted heap.
std::size_t allocations_reporting_out_of_memory(std::uint64_t requested) {
  const testing::AllocationWatch watch;
  try {
    // Building the message is watched as well as writing it. The temporary message lives until the
    // whole statement ends, so its text stays valid during the write.
    write_standard_error(OutOfMemoryMessage(requested).text());
  } catch (const std::bad_alloc&) {
    // the attempt that failed is counted
  }
  return watch.attempts();
}

TEST(OutOfMemory, TheMessageReachesStandardErrorWithoutAllocating) {
  // The largest 64-bit value has 20 digits, the most the message can need for its number.
  const std::uint64_t requested = 18'446'744'073'709'551'615U;
  const std::string message = "memory allocation of 18446744073709551615 bytes failed\n";
  {
    SCOPED_TRACE("standard error is a pipe");
    const Pipe pipe = make_pipe();
    const StandardHandleSwap swap(STD_ERROR_HANDLE, pipe.write);
    EXPECT_EQ(allocations_reporting_out_of_memory(requested), 0U);
    // Read only after the watch has ended, because the returned string may allocate.
    EXPECT_EQ(read_pipe(pipe.read), message);
    CloseHandle(pipe.read);
    CloseHandle(pipe.write);
  }
  {
    SCOPED_TRACE("standard error is a console");
    const Pipe pipe = make_pipe();  // its write end stands for the console
    // Set up before the counting starts, so its own allocations are neither counted nor refused.
    const ConsoleStandIn console(pipe.write);
    const StandardHandleSwap swap(STD_ERROR_HANDLE, pipe.write);
    EXPECT_EQ(allocations_reporting_out_of_memory(requested), 0U);
    // Widening character by character is correct because the message is pure ASCII.
    EXPECT_EQ(console.written(), std::wstring(message.begin(), message.end()));
    CloseHandle(pipe.read);
    CloseHandle(pipe.write);
  }
}

TEST(StandardOutput, DropsOutputWithoutHandleAndReportsAClosedReader) {
  const std::string line = "line\n";
  {
    SCOPED_TRACE("no standard output: the bytes are to be dropped");
    const StandardHandleSwap swap(STD_OUTPUT_HANDLE, nullptr);
    EXPECT_EQ(write_standard_output(text_bytes(line)).status, WriteOutcome::Status::no_output);
  }
  {
    SCOPED_TRACE("a pipe takes the whole line unchanged");
    const Pipe pipe = make_pipe();
    const StandardHandleSwap swap(STD_OUTPUT_HANDLE, pipe.write);
    const WriteOutcome outcome = write_standard_output(text_bytes(line));
    EXPECT_EQ(outcome.status, WriteOutcome::Status::written);
    EXPECT_EQ(outcome.count, line.size());
    EXPECT_EQ(read_pipe(pipe.read), line);
    CloseHandle(pipe.read);
    CloseHandle(pipe.write);
  }
  {
    SCOPED_TRACE("a pipe whose reader has closed refuses the write");
    const Pipe pipe = make_pipe();
    CloseHandle(pipe.read);
    const StandardHandleSwap swap(STD_OUTPUT_HANDLE, pipe.write);
    const WriteOutcome outcome = write_standard_output(text_bytes(line));
    EXPECT_EQ(outcome.status, WriteOutcome::Status::failed);
    EXPECT_NE(outcome.error, 0);
    // A closed reader is a real failure and must not look like a handle that is invalid. The exact
    // code is left open.
    EXPECT_NE(outcome.error, ERROR_INVALID_HANDLE);
    CloseHandle(pipe.write);
  }
}

// A fresh folder under the temporary folder, removed with everything in it.
class ScratchFolder {
public:
  // The process id keeps test processes that run side by side out of each other's folders.
  ScratchFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("korvastel-test-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(GetTickCount64()));
    std::filesystem::create_directories(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    // With an error code passed in, a failed removal is reported there instead of thrown, which a
    // destructor must not do. The folder is then left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // The file is closed before its path is returned, so a test starts with a file nobody holds and
  // decides the sharing itself.
  std::wstring file(const std::string& name, const std::string& contents) const {
    const std::filesystem::path path = path_ / name;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
    return path.wstring();
  }
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// Returns 0 when the open succeeds; the opened input then closes as the function returns.
ErrorCode open_error(const std::wstring& path) {
  auto opened = InputSource::open_file(path);
  const ErrorCode* error = std::get_if<ErrorCode>(&opened);
  return error == nullptr ? 0 : *error;
}

TEST(OpenFile, SharesTheFileButHonoursOtherOpenersSharing) {
  const ScratchFolder folder;
  const std::string contents = "disc image bytes";
  const std::wstring path = folder.file("image.bin", contents);
  {
    SCOPED_TRACE("held by a writer that shares everything: opens, reads, and stays renamable");
    const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const std::wstring renamed = (folder.path() / "renamed.bin").wstring();
    {
      auto opened = InputSource::open_file(path);
      ASSERT_TRUE(std::holds_alternative<InputSource>(opened));
      InputSource& input = std::get<InputSource>(opened);
      // Windows renames an open file only if each opener shares deletion. The writer does, so
      // success here shows that open_file does too. The read after it works because a handle
      // follows the file, not its name.
      EXPECT_NE(MoveFileW(path.c_str(), renamed.c_str()), 0) << GetLastError();
      EXPECT_EQ(read_all(input), contents);
    }  // the input is closed here, before the file is moved back
    CloseHandle(writer);
    // The second block opens the file by its first name again.
    MoveFileW(renamed.c_str(), path.c_str());
  }
  {
    SCOPED_TRACE("held without read sharing: a sharing violation");
    // A share mode of 0 refuses every other open, even one for reading only.
    const HANDLE holder =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_error(path), ERROR_SHARING_VIOLATION);
    CloseHandle(holder);
  }
}

TEST(OpenFile, TakesPathsInTheSystemsOwnFormsUnchanged) {
  const ScratchFolder folder;
  const std::string contents = "abcd";
  const std::wstring path = folder.file("image.bin", contents);
  for (const std::wstring_view prefix : {L"\\\\?\\", L"\\??\\"}) {
    const std::wstring named = std::wstring(prefix) + path;
    SCOPED_TRACE(std::filesystem::path(named).string());
    auto opened = InputSource::open_file(named);
    // The error is taken out only if the check fails, which is when the variant holds one;
    // otherwise std::get would throw.
    ASSERT_TRUE(std::holds_alternative<InputSource>(opened)) << std::get<ErrorCode>(opened);
    EXPECT_EQ(read_all(std::get<InputSource>(opened)), contents);
  }
}

TEST(OpenFile, AnEmptyPathFailsAsOpeningItDoes) {
  // The system is asked first, so the expected code is its own answer and not a number fixed here.
  const HANDLE direct = CreateFileW(L"", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_EQ(direct, INVALID_HANDLE_VALUE);
  const auto expected = static_cast<ErrorCode>(GetLastError());
  EXPECT_NE(expected, 0);
  // As in a process that has had no failure yet: nothing left over stands in for the error.
  SetLastError(0);
  EXPECT_EQ(open_error(L""), expected);
}

TEST(OpenFile, ResolvesRelativeAndOverLongPaths) {
  const ScratchFolder folder;
  const std::string contents = "abcd";
  folder.file("image.bin", contents);

  std::array<wchar_t, MAX_PATH> previous{};
  GetCurrentDirectoryW(static_cast<DWORD>(previous.size()), previous.data());
  ASSERT_NE(SetCurrentDirectoryW(folder.path().c_str()), 0);
  auto relative = InputSource::open_file(L"image.bin");
  // Restored before any check can leave the test: the current folder is shared by the whole
  // process, and Windows does not remove a folder that is current.
  SetCurrentDirectoryW(previous.data());
  ASSERT_TRUE(std::holds_alternative<InputSource>(relative));
  EXPECT_EQ(read_all(std::get<InputSource>(relative)), contents);

  // A path beyond the legacy 260-unit limit, typed with forward slashes: the tool must resolve
  // it itself, since the verbatim form the folders are made with takes backslashes only.
  std::wstring typed = folder.path().wstring();
  std::wstring verbatim = L"\\\\?\\" + folder.path().wstring();
  const std::wstring component(100, L'd');
  // Each round adds 101 units, a separator and a name of 100, and makes one level, since
  // CreateDirectoryW does not create missing parents. A folder path of 60 units grows to 161, 262
  // and 363, which ends the loop.
  while (typed.size() <= 300) {
    typed += L"/" + component;
    verbatim += L"\\" + component;
    ASSERT_NE(CreateDirectoryW(verbatim.c_str(), nullptr), 0) << GetLastError();
  }
  ASSERT_NE(
      CopyFileW((folder.path() / "image.bin").c_str(), (verbatim + L"\\image.bin").c_str(), TRUE),
      0)
      << GetLastError();
  {
    auto opened = InputSource::open_file(typed + L"/image.bin");
    ASSERT_TRUE(std::holds_alternative<InputSource>(opened)) << std::get<ErrorCode>(opened);
    EXPECT_EQ(read_all(std::get<InputSource>(opened)), contents);
  }
  // Taken down in the verbatim form too, innermost first.
  DeleteFileW((verbatim + L"\\image.bin").c_str());
  // The 4 is the length of the verbatim prefix. In the example of 60 units, the sizes 367, 266 and
  // 165 are removed, and the loop stops at 64, the scratch folder itself, which its destructor
  // removes.
  while (verbatim.size() > 4 + folder.path().wstring().size()) {
    RemoveDirectoryW(verbatim.c_str());
    verbatim.resize(verbatim.size() - component.size() - 1);
  }
}

TEST(ProcessorCache, Level2IsWhatTheOlderDescriptionOfTheProcessorsSaysOrNone) {
  // The older call lists the same caches in records of one length; Wine, whose description comes
  // from its host's, may list none, and both calls must then say none.
  DWORD length = 0;
  std::optional<std::size_t> older;
  // The call without a buffer is meant to fail and to store the needed size in `length`. If it
  // ends any other way, `older` stays empty.
  if (GetLogicalProcessorInformation(nullptr, &length) == FALSE &&
      GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> records(
        length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    ASSERT_NE(GetLogicalProcessorInformation(records.data(), &length), FALSE);
    for (const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& record : records) {
      // An instruction cache of level 2 does not count. The first match decides, so where
      // processors differ in size the tested function must pick the same one.
      if (record.Relationship == RelationCache && record.Cache.Level == 2 &&
          (record.Cache.Type == CacheUnified || record.Cache.Type == CacheData)) {
        older = record.Cache.Size;
        break;
      }
    }
  }
  EXPECT_EQ(level2_cache_size(), older);
}

}  // namespace
}  // namespace korvastel::platform
