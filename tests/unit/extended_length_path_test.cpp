/*
 * Checks how a full Windows path is respelled for opening, as text alone, with no path opened.
 * Drive and network paths gain a verbatim lead, and a network path's two leading backslashes give
 * way to it. Paths already in one of the system's name spaces must come back unchanged, so none is
 * prefixed twice.
 */
#include "platform/extended_length_path.h"

#include <gtest/gtest.h>

#include <string>

namespace korvastel::platform {
namespace {

TEST(ExtendedLengthPath, PrefixesDriveAndNetworkPathsOnly) {
  struct Case {
    const char* what;
    std::wstring full_path;
    std::wstring opened;
  };
  const Case cases[] = {
      {"drive path", L"C:\\images\\disc.bin", L"\\\\?\\C:\\images\\disc.bin"},
      {"network path gets the UNC form, not a doubled backslash", L"\\\\server\\share\\disc.bin",
       L"\\\\?\\UNC\\server\\share\\disc.bin"},
      {"already verbatim", L"\\\\?\\C:\\disc.bin", L"\\\\?\\C:\\disc.bin"},
      {"verbatim network path", L"\\\\?\\UNC\\server\\share\\disc.bin",
       L"\\\\?\\UNC\\server\\share\\disc.bin"},
      {"device path such as a drive read raw", L"\\\\.\\CdRom0", L"\\\\.\\CdRom0"},
      {"the system's own name space", L"\\??\\C:\\disc.bin", L"\\??\\C:\\disc.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(extended_length_path(c.full_path), c.opened);
  }
}

}  // namespace
}  // namespace korvastel::platform
