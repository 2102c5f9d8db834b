#include "list/list_file.h"

#include <algorithm>
#include <variant>

namespace korvastel::list {

ParsedList parse_list(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  ParsedList list;
  std::uint64_t line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    const ListLine parsed = parse_list_line(line);
    if (std::holds_alternative<BlankLine>(parsed)) {
      continue;
    }
    const bool misplaced = list.closed_with.has_value() ||
                           (std::holds_alternative<OpeningLine>(parsed) && (line_number != 1)) ||
                           (std::holds_alternative<ClosingLine>(parsed) && !list.opened);
    if (std::holds_alternative<MalformedLine>(parsed) || misplaced) {
      list.malformed_lines.push_back(line_number);
    } else if (std::holds_alternative<OpeningLine>(parsed)) {
      list.opened = true;
    } else if (const auto* closing = std::get_if<ClosingLine>(&parsed)) {
      list.closed_with = closing->images;
    } else {
      list.images.push_back(std::get<ListedImage>(parsed));
    }
  }
  return list;
}

}  // namespace korvastel::list
