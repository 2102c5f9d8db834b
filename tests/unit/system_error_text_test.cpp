#include "base/system_error_text.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <span>
#include <string>

#include "platform/console_text.h"

namespace korvastel {
namespace {

// An error number with the category and the text the system gives it, as the tests run: the GNU
// C library's on Linux, Wine's on Windows (Windows itself words its texts differently).
struct SystemErrorCase {
  platform::ErrorCode code;
  const char* category;
  const char* text;
};

#ifdef _WIN32
// A number no message table holds: the system has no text for it and says why.
constexpr platform::ErrorCode WITHOUT_TEXT = 0x2000'0001;
#endif

TEST(ReadErrorMessage, GivesTheNumberItsCategoryAndTheSystemsTextQuoted) {
#ifdef _WIN32
  const SystemErrorCase cases[] = {
      {ERROR_FILE_NOT_FOUND, "not found", "File not found."},
      {ERROR_PATH_NOT_FOUND, "not found", "Path not found."},
      {ERROR_ACCESS_DENIED, "permission denied", "Access denied."},
      {ERROR_SHARING_VIOLATION, "resource busy", "Sharing violation."},
      {ERROR_INVALID_NAME, "invalid filename", "Invalid name."},
      {ERROR_FILENAME_EXCED_RANGE, "invalid filename", "File name is too long."},
      {ERROR_IO_DEVICE, "input/output error", "I/O device error."},
  };
#elif defined(__GLIBC__)
  const SystemErrorCase cases[] = {
      {EPERM, "permission denied", "Operation not permitted"},
      {ENOENT, "not found", "No such file or directory"},
      {EIO, "input/output error", "Input/output error"},
      {EBADF, "uncategorized", "Bad file descriptor"},
      {EACCES, "permission denied", "Permission denied"},
      {ENOTDIR, "not a directory", "Not a directory"},
      {EISDIR, "is a directory", "Is a directory"},
      {EPIPE, "broken pipe", "Broken pipe"},
      {ENAMETOOLONG, "invalid filename", "File name too long"},
      {ELOOP, "filesystem loop", "Too many levels of symbolic links"},
      {EMFILE, "uncategorized", "Too many open files"},
      // A socket file named as the input.
      {ENXIO, "no such device", "No such device or address"},
      // A /proc file that refuses to be opened for reading.
      {EINVAL, "invalid input", "Invalid argument"},
      // A file removed on the server of a network share.
      {ESTALE, "stale network file handle", "Stale file handle"},
      // Standard input a TCP connection that its peer reset.
      {ECONNRESET, "connection reset", "Connection reset by peer"},
      // A character device whose driver is not loaded.
      {ENODEV, "no such device", "No such device"},
      // A number the system has no name for.
      {4000, "uncategorized", "Unknown error 4000"},
  };
#else
  const std::span<const SystemErrorCase> cases;
  GTEST_SKIP() << "the expected texts are the GNU C library's, and this is another C library";
#endif
  for (const SystemErrorCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(read_error_message(c.code), "could not read the input: error " +
                                              std::to_string(c.code) + " (" + c.category + "): \"" +
                                              c.text + '"');
  }
#ifdef _WIN32
  EXPECT_EQ(read_error_message(WITHOUT_TEXT),
            "could not read the input: error 536870913 (uncategorized): FormatMessageW() "
            "returned error 317");
#endif
}

TEST(ReadErrorMessage, ConsoleTextThatIsNotUtf16IsInvalidData) {
  // Only a Windows console can produce this failure; its message is fixed here on every system.
  EXPECT_EQ(read_invalid_data_message(platform::UNPAIRED_SURROGATE_TEXT),
            "could not read the input: invalid data: \"Windows stdin in console mode does not "
            "support non-UTF-16 input; encountered unpaired surrogate\"");
}

TEST(WriteErrorDescription, GivesTheSystemsTextThenTheNumber) {
#ifdef _WIN32
  EXPECT_EQ(write_error_description(ERROR_NO_DATA), "Pipe closed. (os error 232)");
  EXPECT_EQ(write_error_description(ERROR_DISK_FULL), "Disk full. (os error 112)");
  // Without a text, the number comes first and the text says why there is none.
  EXPECT_EQ(write_error_description(WITHOUT_TEXT),
            "OS Error 536870913 (FormatMessageW() returned error 317)");
#elif defined(__GLIBC__)
  EXPECT_EQ(write_error_description(EPIPE), "Broken pipe (os error 32)");
  EXPECT_EQ(write_error_description(EFBIG), "File too large (os error 27)");
  EXPECT_EQ(write_error_description(4000), "Unknown error 4000 (os error 4000)");
#else
  GTEST_SKIP() << "the expected texts are the GNU C library's, and this is another C library";
#endif
}

}  // namespace
}  // namespace korvastel
