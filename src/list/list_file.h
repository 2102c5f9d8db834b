// A whole list, read from its text: no I/O here, so every rule of a list's lines is tested as a
// table of texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "list/list_line.h"

namespace korvastel::list {

// One list within the text: lists joined into one file (`cat a.list b.list`) are each a part,
// each held to its own opening and closing lines.
struct ListPart {
  // Made by this program: it opens with its mark; and closes with its count, unless cut short.
  // A part without the mark is a list of the earlier script, whose names are looked up from the
  // current folder.
  bool opened = false;
  std::optional<std::uint64_t> closed_with;
  std::size_t images = 0;  // how many of the list's images, in order, are this part's
};

struct ParsedList {
  std::vector<ListedImage> images;
  // The numbers (from 1) of the lines that are not lines of a list, or not in their place.
  std::vector<std::uint64_t> malformed_lines;
  std::vector<ListPart> parts;  // in order; their images add up to `images`
};

// Reads every line of `text`, a byte-order mark in front of it set aside (editors on Windows may
// put one there). Blank lines are passed over anywhere; a line led by # (a comment) where a list
// may begin, before its opening line. A part begins at the first other line, or after a closing
// line with the next opening line; an image line after a closing line, a closing line without an
// opening one and an opening line among images are not lines of a list.
ParsedList parse_list(std::string_view text);

// Why `list` is not whole, one message for each part that is not (cut short, or closing with
// another count than it holds), or one that it holds no image at all; none when it is whole.
std::vector<std::string> incompleteness(const ParsedList& list);

}  // namespace korvastel::list
