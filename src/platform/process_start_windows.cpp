// The process's start on Windows: the arguments come from the UTF-16 command line.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>

#include "platform/out_of_memory.h"
#include "platform/process_start.h"

namespace korvastel::platform {

// A failed write on Windows is an error status, never a signal: nothing to set up.
void start_process() {}

// A handle the process opens never takes the place of a standard stream it was started without.
void hold_missing_standard_streams() {}

std::vector<NativeString> arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) {
    // It fails only when it cannot allocate its copy of the command line.
    fail_out_of_memory((std::wcslen(GetCommandLineW()) + 1) * sizeof(wchar_t));
  }
  std::vector<NativeString> list(words, words + count);
  LocalFree(static_cast<HLOCAL>(words));
  if (list.empty()) {
    list.emplace_back(L"korvastel-hash");  // the program name is always there
  }
  return list;
}

}  // namespace korvastel::platform
