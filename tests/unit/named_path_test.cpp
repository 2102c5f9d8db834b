// A path made absolute on Windows with every component kept as spelled, so that the entry a
// folder listing named is the one opened: tested as text on every system.
#include <gtest/gtest.h>

#include <string>

#include "platform/extended_length_path.h"

namespace korvastel::platform {
namespace {

// The lead is the part whose meaning depends on the system: a drive, a root or a share.
// "C:wc\img1.bin" gives only "C:", because without a separator the rest is relative to that
// drive's current folder. A plain relative path has an empty lead.
TEST(NamedPath, TheLeadIsWhatTheSystemResolves) {
  struct Case {
    const wchar_t* path;
    const wchar_t* lead;
  };
  const Case cases[] = {
      {L"dumps\\a.bin", L""},
      {L"\\dumps\\a.bin", L"\\"},
      {L"C:wc\\img1.bin", L"C:"},
      {L"c:\\dumps", L"c:\\"},
      {L"C:/dumps", L"C:/"},
      {L"\\\\nas\\share\\dumps", L"\\\\nas\\share\\"},
      {L"\\\\nas\\share", L"\\\\nas\\share"},
  };
  for (const Case& c : cases) {
    const PathLead lead = path_lead(c.path);
    EXPECT_EQ(std::wstring(lead.lead), c.lead) << c.path;
    // Lead and rest together must give back the path, so no character is lost or doubled where it
    // is cut.
    EXPECT_EQ(std::wstring(lead.lead) + std::wstring(lead.rest), c.path);
  }
}

// Windows' own path resolution strips trailing dots and spaces and can turn CON into a device, so
// the join must leave such names alone. It resolves only "." and "..": in ".\a\..\b\.\c.bin" the
// ".." takes back "a", which leaves "b\c.bin".
TEST(NamedPath, EveryComponentIsKeptAsSpelled) {
  struct Case {
    const char* what;
    const wchar_t* base;
    const wchar_t* rest;
    const wchar_t* full;
  };
  const Case cases[] = {
      {"a trailing dot and a trailing space", L"C:\\h1", L"dumps\\a.bin.",
       L"C:\\h1\\dumps\\a.bin."},
      {"", L"C:\\h1", L"a.bin ", L"C:\\h1\\a.bin "},
      {"a folder with a trailing dot", L"C:\\h1", L"x.\\a.bin", L"C:\\h1\\x.\\a.bin"},
      {"a reserved name stays a file's", L"C:\\h1\\", L"dumps\\CON", L"C:\\h1\\dumps\\CON"},
      {". and .. resolved", L"C:\\h1", L".\\a\\..\\b\\.\\c.bin", L"C:\\h1\\b\\c.bin"},
      {".. never above the root", L"C:\\", L"..\\..\\a.bin", L"C:\\a.bin"},
      {".. never above a share", L"\\\\nas\\share\\", L"..\\a.bin", L"\\\\nas\\share\\a.bin"},
      {"slashes and repeated separators", L"C:\\h1", L"dumps//x/\\a.bin",
       L"C:\\h1\\dumps\\x\\a.bin"},
      {"a trailing separator stays", L"C:\\h1", L"dumps\\", L"C:\\h1\\dumps\\"},
      {"nothing to join", L"C:\\h1", L"", L"C:\\h1"},
      {"the root alone", L"C:\\", L"", L"C:\\"},
      {"a drive's current folder", L"C:\\h1", L"wc\\img1.bin", L"C:\\h1\\wc\\img1.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(joined_full_path(c.base, c.rest), c.full);
  }
}

}  // namespace
}  // namespace korvastel::platform
