#include "platform/console_text.h"

#include <utility>

namespace korvastel::platform {

namespace {

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// Bytes of the UTF-8 sequence that `lead` starts; 1 for a byte that cannot start one, so that
// malformed text still advances.
std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead >= 0xF0) {
    return 4;
  }
  if (lead >= 0xE0) {
    return 3;
  }
  if (lead >= 0xC0) {
    return 2;
  }
  return 1;
}

}  // namespace

ConsoleInputJoiner::Step ConsoleInputJoiner::join(std::u16string_view read) {
  Step step;
  if (held_high_surrogate_ != 0) {
    step.units.push_back(std::exchange(held_high_surrogate_, 0));
  }
  if (!read.empty() && read.back() == CTRL_Z) {
    read.remove_suffix(1);
  }
  if (read.empty()) {
    step.ended = true;
    return step;
  }
  if (is_high_surrogate(read.back())) {
    held_high_surrogate_ = read.back();
    read.remove_suffix(1);
  }
  step.units.append(read);
  return step;
}

std::size_t utf8_length_of_utf16_prefix(std::string_view utf8, std::size_t units) {
  std::size_t bytes = 0;
  while (bytes < utf8.size()) {
    const std::size_t length = utf8_sequence_length(static_cast<unsigned char>(utf8[bytes]));
    const std::size_t character_units = length == 4 ? 2 : 1;
    if (character_units > units || length > utf8.size() - bytes) {
      break;
    }
    units -= character_units;
    bytes += length;
  }
  return bytes;
}

std::size_t complete_utf8_prefix_length(std::string_view utf8, std::size_t limit) {
  if (utf8.size() <= limit) {
    return utf8.size();
  }
  std::size_t end = limit;
  // Step back over continuation bytes (10xxxxxx) to the start of the character that is cut.
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0U) == 0x80U) {
    --end;
  }
  return end;
}

}  // namespace korvastel::platform
