#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "platform/progress_display.h"
#include "platform/standard_streams.h"

namespace korvastel::platform {

bool standard_error_is_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

unsigned terminal_width() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return 80;
  }
  return size.ws_col;
}

void show_progress_line(std::string_view line) {
  // Back to the line's start, the new text, and the rest of the old one erased.
  std::string text = "\r";
  text.append(line).append("\x1b[K");
  write_standard_error(text);
}

void clear_progress_line() {
  write_standard_error("\r\x1b[K");
}

}  // namespace korvastel::platform
