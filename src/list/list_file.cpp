/*
 * Splits a list's text into lines, lets parse_list_line() say what each one is, and decides by its
 * place whether it may stand there. The images of the whole text go into one sequence; the parts
 * only count how many of them, in order, are theirs. incompleteness() then compares those counts
 * with the closing lines, so it needs a ParsedList that parse_list() has filled.
 */
#include "list/list_file.h"

#include <algorithm>
#include <variant>

#include "list/messages.h"

namespace korvastel::list {

namespace {

// Where the reading stands: where a list may begin (the start, or after a closing line), inside
// a list this program made, or inside one of the earlier script's.
enum class Place { between, in_made, in_unmarked };

}  // namespace

ParsedList parse_list(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  ParsedList list;
  Place place = Place::between;
  std::uint64_t line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    // A last line without a line feed ends at the end of the text: find() gives npos there, which
    // min() cuts down to the size.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are passed over, so that the numbers agree with what an editor
    // shows.
    ++line_number;
    const ListLine parsed = parse_list_line(line);
    if (std::holds_alternative<BlankLine>(parsed)) {
      continue;
    }
    // An opening line inside an unmarked part fails this test and the two below, and so ends up
    // among the malformed lines.
    if (std::holds_alternative<OpeningLine>(parsed) && place != Place::in_unmarked) {
      // After a part cut short, the next part begins here all the same.
      list.parts.push_back({true, std::nullopt, 0});
      place = Place::in_made;
    } else if (const auto* closing = std::get_if<ClosingLine>(&parsed);
               closing != nullptr && place == Place::in_made) {
      // The count is stored unchecked; incompleteness() compares it later.
      list.parts.back().closed_with = closing->images;
      place = Place::between;
    } else if (const auto* image = std::get_if<ListedImage>(&parsed);
               image != nullptr && (place != Place::between || list.parts.empty())) {
      // Reached between parts only while there is no part yet, so an unmarked part can only be the
      // first one. It has no closing line, and the reading stays in it to the end of the text.
      if (place == Place::between) {
        list.parts.push_back({false, std::nullopt, 0});
        place = Place::in_unmarked;
      }
      list.images.push_back(*image);
      ++list.parts.back().images;
    } else if (!(place == Place::between && line.starts_with('#'))) {
      list.malformed_lines.push_back(line_number);
    }
  }
  return list;
}

std::vector<std::string> incompleteness(const ParsedList& list) {
  // Comes first because a text without images may have no part at all, and the loop below would
  // then find nothing wrong.
  if (list.images.empty()) {
    return {"the list holds no image: nothing was checked"};
  }
  std::vector<std::string> problems;
  for (const ListPart& part : list.parts) {
    // An unmarked part has neither mark nor count, so neither branch speaks of it. A made part
    // closed with 3 that holds 2 images gets the second message.
    if (part.opened && !part.closed_with) {
      problems.emplace_back("the list is cut short: its closing count of images is missing");
    } else if (part.closed_with && *part.closed_with != part.images) {
      problems.push_back("the list closes with a count of " +
                         plural(*part.closed_with, "image", "images") + " but holds " +
                         std::to_string(part.images));
    }
  }
  return problems;
}

}  // namespace korvastel::list
