/*
 * Turns names and messages into text for the user. A name goes from the system's form through
 * shown to for_terminal, which looks for control characters and escapes the whole name when it
 * finds one.
 */
#include "list/messages.h"

#include "platform/file_names.h"
#include "platform/standard_streams.h"

namespace korvastel::list {

namespace {

// How many bytes of a control character start at `text[i]`: 1 for C0 and DEL, 2 for C1 (U+0080
// to U+009F in UTF-8), 0 for anything else.
std::size_t control_at(std::string_view text, std::size_t i) {
  // Where plain char is signed, a byte from 0x80 up would be negative and pass for a C0 control.
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x20 || byte == 0x7f) {
    return 1;
  }
  // A 0xc2 at the very end has no second byte to judge, so it counts as no control.
  if (byte == 0xc2 && i + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + 1]);
    return next >= 0x80 && next <= 0x9f ? 2 : 0;
  }
  return 0;
}

}  // namespace

void tell(const std::string& line) {
  platform::write_standard_error("korvastel-hash-list: " + line + "\n");
}

std::string plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string for_terminal(std::string_view name) {
  bool escaped = name.starts_with('\\');
  for (std::size_t i = 0; i < name.size() && !escaped; ++i) {
    escaped = control_at(name, i) != 0;
  }
  if (!escaped) {
    return std::string(name);
  }
  constexpr std::string_view HEX = "0123456789abcdef";
  std::string shown = "\\";
  // The index moves by one plain byte or by a whole control character: "a" followed by ESC comes
  // out as \a\x1b.
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t control = control_at(name, i);
    if (control == 0) {
      shown += name[i] == '\\' ? "\\\\" : std::string(1, name[i]);
      ++i;
      continue;
    }
    for (const std::size_t end = i + control; i < end; ++i) {
      const auto byte = static_cast<unsigned char>(name[i]);
      shown += "\\x";
      shown += HEX[byte >> 4];
      shown += HEX[byte & 0xf];
    }
  }
  return shown;
}

std::string shown(const platform::NativeString& name) {
  return for_terminal(platform::shown_name(name));
}

}  // namespace korvastel::list
