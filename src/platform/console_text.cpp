#include "platform/console_text.h"

namespace korvastel::platform {

namespace {

constexpr char16_t CTRL_Z = 26;

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void append_code_point(char32_t point, std::string& out) {
  const auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
  if (point < 0x80) {
    byte(point);
  } else if (point < 0x800) {
    byte(0xC0 | (point >> 6));
    byte(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    byte(0xE0 | (point >> 12));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  } else {
    byte(0xF0 | (point >> 18));
    byte(0x80 | ((point >> 12) & 0x3F));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  }
}

char32_t joined_pair(char16_t high, char16_t low) {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
         (static_cast<char32_t>(low) - 0xDC00);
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

bool append_utf8(std::u16string_view units, std::string& out) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      append_code_point(joined_pair(unit, units[i + 1]), out);
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      return false;
    } else {
      append_code_point(unit, out);
    }
  }
  return true;
}

ConsoleInputDecoder::Step ConsoleInputDecoder::decode(std::u16string_view units) {
  Step step;
  if (!units.empty() && units.back() == CTRL_Z) {
    units.remove_suffix(1);
  }
  if (units.empty()) {
    step.ended = true;
    step.unpaired_surrogate = held_high_surrogate_ != 0;  // its partner can no longer come
    return step;
  }
  if (held_high_surrogate_ != 0) {
    if (!is_low_surrogate(units.front())) {
      step.unpaired_surrogate = true;
      return step;
    }
    append_code_point(joined_pair(held_high_surrogate_, units.front()), step.bytes);
    held_high_surrogate_ = 0;
    units.remove_prefix(1);
  }
  if (!units.empty() && is_high_surrogate(units.back())) {
    held_high_surrogate_ = units.back();
    units.remove_suffix(1);
  }
  step.unpaired_surrogate = !append_utf8(units, step.bytes);
  if (step.unpaired_surrogate) {
    step.bytes.clear();
  }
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
