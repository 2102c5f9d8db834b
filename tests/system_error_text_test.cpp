#include "base/system_error_text.h"

#include <gtest/gtest.h>

#include "platform/console_text.h"

namespace korvastel {
namespace {

TEST(SystemErrorReport, ConsoleTextThatIsNotUtf16IsInvalidData) {
  // Only a Windows console can produce this failure; its report is fixed here on every system.
  EXPECT_EQ(invalid_data_report(platform::UNPAIRED_SURROGATE_TEXT),
            "could not read the input: invalid data: \"Windows stdin in console mode does not "
            "support non-UTF-16 input; encountered unpaired surrogate\"");
}

}  // namespace
}  // namespace korvastel
