#include "base/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/console_text.h"

namespace korvastel {
namespace {

TEST(SystemErrorReport, GivesTheNumberItsCategoryAndTheSystemsTextQuoted) {
#ifdef _WIN32
  // Windows numbers its errors its own way; errno values mean other things there. What it can
  // show here is the form used when the system has no text for a number.
  constexpr platform::ErrorCode WITHOUT_TEXT = 0x2000'0001;  // a number no message table holds
  EXPECT_EQ(read_error_message(WITHOUT_TEXT),
            "could not read the input: error 536870913 (uncategorized): FormatMessageW() "
            "returned error 317");
#else
  struct Case {
    platform::ErrorCode code;
    const char* category;
  };
  const Case cases[] = {
      {EPERM, "permission denied"},
      {ENOENT, "not found"},
      {EIO, "input/output error"},
      {EBADF, "uncategorized"},
      {EACCES, "permission denied"},
      {ENOTDIR, "not a directory"},
      {EISDIR, "is a directory"},
      {EPIPE, "broken pipe"},
      {ENAMETOOLONG, "invalid filename"},
      {ELOOP, "filesystem loop"},
      {EMFILE, "uncategorized"},
      {ENXIO, "no such device"},              // a socket file named as the input
      {EINVAL, "invalid input"},              // a /proc file that refuses to be opened for reading
      {ESTALE, "stale network file handle"},  // a file removed on the server of a network share
      {4000, "uncategorized"},                // a number the system has no name for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(read_error_message(c.code), "could not read the input: error " +
                                              std::to_string(c.code) + " (" + c.category + "): \"" +
                                              std::strerror(c.code) + '"');
  }
#endif
}

#ifdef _WIN32
// A failed write is described in the other form. Linux has a text for every number, so only
// Windows can show what stands in for a missing one.
TEST(ErrorDescription, GivesTheNumberAndWhyThereIsNoTextWhenTheSystemHasNone) {
  EXPECT_EQ(write_error_description(0x2000'0001),
            "OS Error 536870913 (FormatMessageW() returned error 317)");
}
#endif

TEST(SystemErrorReport, ConsoleTextThatIsNotUtf16IsInvalidData) {
  // Only a Windows console can produce this failure; its report is fixed here on every system.
  EXPECT_EQ(read_invalid_data_message(platform::UNPAIRED_SURROGATE_TEXT),
            "could not read the input: invalid data: \"Windows stdin in console mode does not "
            "support non-UTF-16 input; encountered unpaired surrogate\"");
}

}  // namespace
}  // namespace korvastel
