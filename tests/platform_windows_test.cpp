// The Windows platform layer, in process: the cases a test harness outside Windows cannot set up
// (a missing standard handle, a file held by another opener).
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace korvastel::platform {
namespace {

// Only a view of the caller's characters: nothing is copied, so the string passed in must live
// until the write that uses the bytes has returned.
std::span<const std::byte> bytes_of(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

TEST(SystemMessage, GivesTheSystemTextOrSaysWhyThereIsNone) {
  const SystemMessage known = system_message(ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(known.found);
  ASSERT_FALSE(known.text.empty());
  EXPECT_NE(known.text.back(), '\n');  // the table's trailing line break is removed
  EXPECT_NE(known.text.back(), ' ');

  // No message table has text for this number.
  const SystemMessage unknown = system_message(0x3FFF);
  EXPECT_FALSE(unknown.found);
  // The text names the failure of the lookup itself, 317 in decimal, and not the number that was
  // asked about.
  EXPECT_EQ(unknown.text,
            "FormatMessageW() returned error " + std::to_string(ERROR_MR_MID_NOT_FOUND));
}

// Swaps one standard handle for the test's duration.
class StandardHandleSwap {
public:
  // The initializer list reads the current handle before the body replaces it; the other way
  // round, the destructor would put the replacement back. The replacement is not taken over:
  // whoever made it still has to close it.
  StandardHandleSwap(DWORD which, HANDLE replacement)
      : which_(which), original_(GetStdHandle(which)) {
    SetStdHandle(which_, replacement);
  }
  // A copy would restore the handle a second time, possibly after another swap had set its own.
  StandardHandleSwap(const StandardHandleSwap&) = delete;
  StandardHandleSwap& operator=(const StandardHandleSwap&) = delete;
  ~StandardHandleSwap() { SetStdHandle(which_, original_); }

private:
  DWORD which_;
  HANDLE original_;
};

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};
// The caller closes both ends. The check is EXPECT_NE because gtest's ASSERT macros return without
// a value, which a function returning a Pipe cannot do.
Pipe make_pipe() {
  Pipe pipe;
  EXPECT_NE(CreatePipe(&pipe.read, &pipe.write, nullptr, 0), 0);
  return pipe;
}

// Reads until a zero count, the mark of the end of input. Nine bytes take at least three reads
// with data through the 3-byte buffer, then one more that returns nothing.
std::string read_all(InputSource& source) {
  std::string bytes;
  std::array<std::byte, 3> buffer{};  // smaller than the input, so that it takes several reads
  for (;;) {
    const InputSource::ReadOutcome outcome = source.read(buffer);
    EXPECT_EQ(outcome.error, 0);
    // An error ends the loop as well, after the check above has recorded it, so a source that
    // keeps failing cannot hang the test.
    if (outcome.count == 0 || outcome.error != 0) {
      return bytes;
    }
    bytes.append(reinterpret_cast<const char*>(buffer.data()), outcome.count);
  }
}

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
    CloseHandle(pipe.read);
    // The struct still holds the number of the closed handle, so what is installed is a value that
    // is not null and yet names no open pipe.
    const StandardHandleSwap swap(STD_INPUT_HANDLE, pipe.read);
    InputSource input = InputSource::standard_input();
    EXPECT_EQ(read_all(input), "");
  }
  {
    SCOPED_TRACE("a pipe is read to its writer's close (a broken pipe), byte for byte");
    const Pipe pipe = make_pipe();
    // The explicit length keeps the bytes from the embedded zero on; without it the string would
    // stop after six. The CR LF pair and 0x1a are bytes that a text-mode read would alter or take
    // for the end.
    const std::string sent("ab\r\ncd\0\x1a\xff", 9);
    DWORD written = 0;
    ASSERT_NE(
        WriteFile(pipe.write, sent.data(), static_cast<DWORD>(sent.size()), &written, nullptr), 0);
    // The reader sees the end only once every write handle is closed. With this one open, the last
    // read would wait forever, as the same thread holds both ends. The bytes already written stay
    // in the pipe.
    CloseHandle(pipe.write);
    const StandardHandleSwap swap(STD_INPUT_HANDLE, pipe.read);
    InputSource input = InputSource::standard_input();
    EXPECT_EQ(read_all(input), sent);
    CloseHandle(pipe.read);
  }
}

TEST(StandardOutput, DropsOutputWithoutHandleAndReportsAClosedReader) {
  const std::string line = "line\n";
  {
    SCOPED_TRACE("no standard output: the bytes are to be dropped");
    const StandardHandleSwap swap(STD_OUTPUT_HANDLE, nullptr);
    // A status of its own, apart from `failed`, lets a caller tell missing output from output that
    // broke.
    EXPECT_EQ(write_standard_output(bytes_of(line)).status, WriteOutcome::Status::invalid_handle);
  }
  {
    SCOPED_TRACE("a pipe takes the whole line unchanged");
    const Pipe pipe = make_pipe();
    const StandardHandleSwap swap(STD_OUTPUT_HANDLE, pipe.write);
    const WriteOutcome outcome = write_standard_output(bytes_of(line));
    EXPECT_EQ(outcome.status, WriteOutcome::Status::written);
    EXPECT_EQ(outcome.count, line.size());
    // Larger than the five bytes sent, so an added byte, such as a CR before the line feed, would
    // show up in the comparison.
    std::array<char, 16> received{};
    DWORD count = 0;
    ASSERT_NE(
        ReadFile(pipe.read, received.data(), static_cast<DWORD>(received.size()), &count, nullptr),
        0);
    EXPECT_EQ(std::string(received.data(), count), line);
    CloseHandle(pipe.read);
    CloseHandle(pipe.write);
  }
  {
    SCOPED_TRACE("a pipe whose reader has closed refuses the write");
    const Pipe pipe = make_pipe();
    CloseHandle(pipe.read);
    const StandardHandleSwap swap(STD_OUTPUT_HANDLE, pipe.write);
    const WriteOutcome outcome = write_standard_output(bytes_of(line));
    EXPECT_EQ(outcome.status, WriteOutcome::Status::failed);
    EXPECT_NE(outcome.error, 0);
    // The invalid-handle error is how absent output shows itself, so a reader that has gone away
    // must come back as a different error. The exact code is left open.
    EXPECT_NE(outcome.error, ERROR_INVALID_HANDLE);
    CloseHandle(pipe.write);
  }
}

// A fresh folder under the temporary folder, removed with everything in it.
class ScratchFolder {
public:
  ScratchFolder() {
    // The process id keeps test processes running side by side apart, and the millisecond tick
    // count tells a later folder of the same process from an earlier one.
    path_ = std::filesystem::temp_directory_path() /
            ("korvastel-test-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(GetTickCount64()));
    std::filesystem::create_directories(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    // With an error code passed in, a file that cannot be removed does not raise an exception,
    // which would end the process when thrown from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Creates or overwrites the file and returns its full path. The handle shares nothing, so it
  // must be closed before the path is handed out, or the test's own opens would meet a sharing
  // violation.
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

// Returns 0 when the file opens, so a test that expects a certain error also fails on an
// unexpected success.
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
    // The writer already has write access, so this open succeeds only if it shares writing in its
    // turn.
    auto opened = InputSource::open_file(path);
    ASSERT_TRUE(std::holds_alternative<InputSource>(opened));
    InputSource& input = std::get<InputSource>(opened);
    const std::wstring renamed = (folder.path() / "renamed.bin").wstring();
    // Windows renames an open file only if every opener shares deletion. The writer does, so
    // success here shows that the input source does too.
    EXPECT_NE(MoveFileW(path.c_str(), renamed.c_str()), 0) << GetLastError();
    EXPECT_EQ(read_all(input), contents);
    // Both handles go before the next block, whose holder shares nothing and could not open the
    // file beside them. The file also gets its old name back for that block.
    input.close();
    CloseHandle(writer);
    MoveFileW(renamed.c_str(), path.c_str());
  }
  {
    SCOPED_TRACE("held without read sharing: a sharing violation");
    const HANDLE holder =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open_error(path), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(error_category(ERROR_SHARING_VIOLATION), "resource busy");
    CloseHandle(holder);
  }
}

TEST(OpenFile, ResolvesRelativeAndOverLongPaths) {
  const ScratchFolder folder;
  const std::string contents = "abcd";
  folder.file("image.bin", contents);

  std::array<wchar_t, MAX_PATH> previous{};
  GetCurrentDirectoryW(static_cast<DWORD>(previous.size()), previous.data());
  ASSERT_NE(SetCurrentDirectoryW(folder.path().c_str()), 0);
  auto relative = InputSource::open_file(L"image.bin");
  // Restored before the first assertion on the result, since a failing ASSERT leaves the test at
  // once. Windows also refuses to remove a folder that is a process's current directory, so the
  // scratch folder could not be cleaned up.
  SetCurrentDirectoryW(previous.data());
  ASSERT_TRUE(std::holds_alternative<InputSource>(relative));
  EXPECT_EQ(read_all(std::get<InputSource>(relative)), contents);

  // A path beyond the legacy 260-unit limit, typed with forward slashes: the tool must resolve
  // it itself, since the verbatim form the folders are made with takes backslashes only.
  std::wstring typed = folder.path().wstring();
  std::wstring verbatim = L"\\\\?\\" + folder.path().wstring();
  const std::wstring component(100, L'd');
  // Each turn adds 101 units: a folder path of 60 grows to 161, 262 and 363, three levels.
  // CreateDirectoryW makes one level at a time, so each folder is made before the next is
  // appended.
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
    // The streamed std::get runs only when the assertion fails, when the variant holds the error;
    // on success it would throw.
    ASSERT_TRUE(std::holds_alternative<InputSource>(opened)) << std::get<ErrorCode>(opened);
    EXPECT_EQ(read_all(std::get<InputSource>(opened)), contents);
  }
  // Taken down in the verbatim form too, innermost first.
  DeleteFileW((verbatim + L"\\image.bin").c_str());
  // RemoveDirectoryW takes only empty folders, hence the file first. The 4 is the length of the
  // verbatim prefix: with a folder path of 60, the length falls from 367 through 266 and 165 to
  // 64, where the loop stops and leaves the scratch folder to its destructor.
  while (verbatim.size() > 4 + folder.path().wstring().size()) {
    RemoveDirectoryW(verbatim.c_str());
    verbatim.resize(verbatim.size() - component.size() - 1);
  }
}

}  // namespace
}  // namespace korvastel::platform
