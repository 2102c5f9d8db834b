#include "platform/console_windows.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/console_text.h"
#include "platform/utf16_windows.h"

namespace korvastel::platform {

namespace {

// Units asked of the console per read, and UTF-8 bytes handed to it per write.
constexpr DWORD CONSOLE_READ_UNITS = 4096;
constexpr std::size_t CONSOLE_WRITE_BYTES = std::size_t{16} * 1024;

// What console reads produced and the caller's buffer could not take yet, and what joins
// surrogate pairs across reads. Standard input is one per process, so this is too.
struct ConsoleInput {
  ConsoleInputJoiner joiner;
  std::string pending;
};
ConsoleInput g_console_input;

// Units typed at the console, as many as one read takes.
HandleTransfer read_console_units(HANDLE handle, std::span<char16_t> units) {
  for (;;) {
    // Ctrl+Z hands the text over at once, as the end of a line does, so that typing it at the
    // start of a read ends the input.
    CONSOLE_READCONSOLE_CONTROL control{};
    control.nLength = sizeof control;
    control.dwCtrlWakeupMask = 1UL << CTRL_Z;
    DWORD count = 0;
    if (ReadConsoleW(handle, units.data(), static_cast<DWORD>(units.size()), &count, &control) !=
        0) {
      return {count, 0};
    }
    const auto error = static_cast<ErrorCode>(GetLastError());
    // Ctrl+C and Ctrl+Break abort the read; whether the process ends is their handler's choice,
    // so for the input this is only an interruption, and the read is made again.
    if (error != ERROR_OPERATION_ABORTED) {
      return {0, error};
    }
  }
}

}  // namespace

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

bool console_input_pending() {
  return !g_console_input.pending.empty();
}

InputSource::ReadOutcome read_console(HANDLE handle, std::span<std::byte> buffer) {
  while (g_console_input.pending.empty()) {
    std::array<char16_t, CONSOLE_READ_UNITS> units{};
    const HandleTransfer read = read_console_units(handle, units);
    if (read.error == ERROR_INVALID_HANDLE) {
      return {};
    }
    if (read.error != 0) {
      return {0, read.error};
    }
    const ConsoleInputJoiner::Step step =
        g_console_input.joiner.join(std::u16string_view(units.data(), read.count));
    // Both are UTF-16 units on Windows. The conversion is where a surrogate without its partner
    // is found.
    const std::wstring_view text(reinterpret_cast<const wchar_t*>(step.units.data()),
                                 step.units.size());
    if (!append_utf8(text, g_console_input.pending)) {
      return {0, 0, UNPAIRED_SURROGATE_TEXT};
    }
    if (step.ended) {
      return {};
    }
  }
  const std::size_t count = std::min(buffer.size(), g_console_input.pending.size());
  std::copy_n(reinterpret_cast<const std::byte*>(g_console_input.pending.data()), count,
              buffer.data());
  g_console_input.pending.erase(0, count);
  return {count, 0};
}

HandleTransfer write_console(HANDLE handle, std::span<const std::byte> bytes) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string_view text =
      all.substr(0, complete_utf8_prefix_length(all, CONSOLE_WRITE_BYTES));
  if (text.empty()) {
    return {};
  }
  std::array<wchar_t, CONSOLE_WRITE_BYTES> storage;  // one unit per byte fits; filled there
  const Utf16Text wide = utf16_of(text, storage);
  if (wide.error != 0) {
    return {0, wide.error};
  }
  DWORD written = 0;
  if (WriteConsoleW(handle, wide.units.data(), static_cast<DWORD>(wide.units.size()), &written,
                    nullptr) == 0) {
    return {0, static_cast<ErrorCode>(GetLastError())};
  }
  return {utf8_length_of_utf16_prefix(text, written), 0};
}

}  // namespace korvastel::platform
