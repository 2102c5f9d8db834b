#include <windows.h>

#include <string>

#include "platform/progress_display.h"
#include "platform/standard_streams.h"

namespace korvastel::platform {

namespace {

HANDLE standard_error() {
  return GetStdHandle(STD_ERROR_HANDLE);
}

// Blanks the cursor's row from `column` to its end, leaving the cursor where it is.
void blank_row_from(const CONSOLE_SCREEN_BUFFER_INFO& info, SHORT column) {
  const COORD from{column, info.dwCursorPosition.Y};
  const DWORD count = info.dwSize.X > column ? static_cast<DWORD>(info.dwSize.X - column) : 0;
  DWORD written = 0;
  FillConsoleOutputCharacterW(standard_error(), L' ', count, from, &written);
  FillConsoleOutputAttribute(standard_error(), info.wAttributes, count, from, &written);
}

// Where standard error is no console (a file, a pipe, a terminal of another system that Wine
// hands it as one) and progress was asked for: a carriage return and blanks over the last line.
std::size_t plain_line_length = 0;

void show_plain_line(std::string_view line) {
  std::string text(1, '\r');
  text += line;
  if (plain_line_length > line.size()) {
    text.append(plain_line_length - line.size(), ' ');
  }
  plain_line_length = line.size();
  write_standard_error(text);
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
    show_plain_line(line);
    return;
  }
  SetConsoleCursorPosition(standard_error(), COORD{0, info.dwCursorPosition.Y});
  const std::wstring text(line.begin(), line.end());  // ASCII
  DWORD written = 0;
  WriteConsoleW(standard_error(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  blank_row_from(info, static_cast<SHORT>(text.size()));
}

void clear_progress_line() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(standard_error(), &info)) {
    show_plain_line("");
    write_standard_error("\r");
    plain_line_length = 0;
    return;
  }
  blank_row_from(info, 0);
  SetConsoleCursorPosition(standard_error(), COORD{0, info.dwCursorPosition.Y});
}

}  // namespace korvastel::platform
