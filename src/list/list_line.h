// The lines of a list: one image a line, "<digest>  <start>  <name>", as the earlier script wrote
// them, between a first line that marks a list made by this program and a last line that counts
// its images, so that a list cut short by an interrupted make never checks as complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "korvastel_hash/korvastel_hash.h"

namespace korvastel::list {

// The first line of a list this program makes, line feed included.
inline constexpr std::string_view LIST_OPENING =
    "# korvastel-hash-list: <digest>  <start>  <name>, closed by the count of images\n";

// The line of one image, line feed included. `name` holds no line break.
std::string image_line(const KorvastelResult& result, std::string_view name);

// The last line of a list this program makes, line feed included.
std::string closing_line(std::uint64_t images);

// One line of a list, without its line feed; a carriage return before it is taken off here.
struct ListedImage {
  std::string digest;  // 40 hexadecimal digits, in lower case
  std::uint64_t first_sample = 0;
  std::string name;  // the rest of the line, as it stands: it may hold two spaces of its own
};
struct OpeningLine {};
struct ClosingLine {
  std::uint64_t images = 0;
};
struct BlankLine {};
struct MalformedLine {};
using ListLine = std::variant<ListedImage, OpeningLine, ClosingLine, BlankLine, MalformedLine>;
ListLine parse_list_line(std::string_view line);

// The line of an image read from a list, written back as it was read, line feed included.
std::string image_line(const ListedImage& image);

}  // namespace korvastel::list
