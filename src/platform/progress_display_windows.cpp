#include <windows.h>

#include <string>

#include "platform/progress_display.h"

namespace korvastel::platform {

namespace {

HANDLE standard_error() {
  return GetStdHandle(STD_ERROR_HANDLE);
}

// Writes `count` blanks from the start of the cursor's row, or from `column`, and puts the cursor
// at `column`.
void blank_row_from(const CONSOLE_SCREEN_BUFFER_INFO& info, SHORT column) {
  const COORD from{column, info.dwCursorPosition.Y};
  const DWORD count = info.dwSize.X > column ? static_cast<DWORD>(info.dwSize.X - column) : 0;
  DWORD written = 0;
  FillConsoleOutputCharacterW(standard_error(), L' ', count, from, &written);
  FillConsoleOutputAttribute(standard_error(), info.wAttributes, count, from, &written);
}

}  // namespace

bool standard_error_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(standard_error(), &mode) != 0;
}

unsigned terminal_width() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(standard_error(), &info) || info.dwSize.X <= 0) {
    return 80;
  }
  return static_cast<unsigned>(info.dwSize.X);
}

void show_progress_line(std::string_view line) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(standard_error(), &info)) {
    return;
  }
  SetConsoleCursorPosition(standard_error(), COORD{0, info.dwCursorPosition.Y});
  const std::wstring text(line.begin(), line.end());  // ASCII
  DWORD written = 0;
  WriteConsoleW(standard_error(), text.data(), static_cast<DWORD>(text.size()), &written,
                nullptr);
  blank_row_from(info, static_cast<SHORT>(text.size()));
}

void clear_progress_line() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(standard_error(), &info)) {
    return;
  }
  blank_row_from(info, 0);
  SetConsoleCursorPosition(standard_error(), COORD{0, info.dwCursorPosition.Y});
}

}  // namespace korvastel::platform
