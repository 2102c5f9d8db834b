/*
 * Reads a cue sheet's text line by line and collects the name and type of each FILE line.
 * parse_cue_sheet strips the line's ending and blanks, rejects NUL bytes, and gives what follows
 * the keyword to file_line, which splits it. The first bad line ends the parse with its message,
 * so a caller gets either a complete list of at least one file or a reason, never a part.
 */
#include "list/cue_sheet.h"

#include <algorithm>

namespace korvastel::list {

namespace {

constexpr std::string_view BLANKS = " \t";

// The second argument must already be in capitals, as only the first is folded; the folding covers
// ASCII letters alone and does not depend on the locale.
bool same_word(std::string_view word, std::string_view upper) {
  return word.size() == upper.size() &&
         std::equal(word.begin(), word.end(), upper.begin(), [](char a, char b) {
           return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
         });
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(BLANKS);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// `FILE "name" TYPE` or `FILE name TYPE`: an unquoted name runs to the last blank, so that it
// may hold blanks of its own.
std::variant<CueTrackFile, std::string> file_line(std::string_view rest, std::size_t number) {
  const std::string why = "line " + std::to_string(number) + " of the cue sheet ";
  std::string_view name;
  std::string_view type;
  if (rest.starts_with('"')) {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) {
      return why + "opens a quoted name that it does not close";
    }
    name = rest.substr(1, close - 1);
    type = trimmed(rest.substr(close + 1));
    // Trimming would hide a missing blank, so the byte after the closing quote is checked:
    // "a.bin"BINARY is refused.
    if (!type.empty() && close + 1 < rest.size() &&
        BLANKS.find(rest[close + 1]) == std::string_view::npos) {
      return why + "has no blank between the quoted name and the type";
    }
  } else {
    // An unquoted my disc.bin BINARY splits at its second blank into my disc.bin and BINARY.
    const std::size_t last_blank = rest.find_last_of(BLANKS);
    if (last_blank != std::string_view::npos) {
      name = trimmed(rest.substr(0, last_blank));
      type = rest.substr(last_blank + 1);
    }
  }
  if (name.empty() || type.empty() || type.find_first_of(BLANKS) != std::string_view::npos) {
    return why + "names no file and type: FILE \"<name>\" <type>";
  }
  return CueTrackFile{std::string(name), std::string(type)};
}

}  // namespace

std::variant<std::vector<CueTrackFile>, std::string> parse_cue_sheet(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  std::vector<CueTrackFile> files;
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    // Without a newline find gives npos, and min turns it into the end of the text; start then
    // passes text.size() and the loop ends.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    line = trimmed(line);
    if (line.find('\0') != std::string_view::npos) {
      return "the cue sheet is not text: line " + std::to_string(number) + " holds a NUL byte";
    }
    const std::size_t word_end = std::min(line.find_first_of(BLANKS), line.size());
    // The whole first word is compared, so FILES is passed over like any other keyword.
    if (!same_word(line.substr(0, word_end), "FILE")) {
      continue;
    }
    auto file = file_line(trimmed(line.substr(word_end)), number);
    if (const auto* why = std::get_if<std::string>(&file)) {
      return *why;
    }
    files.push_back(std::move(std::get<CueTrackFile>(file)));
  }
  if (files.empty()) {
    return std::string("the cue sheet names no track file (no FILE line)");
  }
  return files;
}

bool is_binary_track(std::string_view type) {
  return same_word(type, "BINARY");
}

}  // namespace korvastel::list
