// A whole list, read from its text: no I/O here, so every rule of a list's lines is tested as a
// table of texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "list/list_line.h"

namespace korvastel::list {

struct ParsedList {
  std::vector<ListedImage> images;
  // The numbers (from 1) of the lines that are not lines of a list, or not in their place.
  std::vector<std::uint64_t> malformed_lines;
  // Made by this program: it opens with its mark; and closes with its count, unless cut short.
  bool opened = false;
  std::optional<std::uint64_t> closed_with;
};

// Reads every line of `text`, a byte-order mark in front of it set aside (editors on Windows may
// put one there).
ParsedList parse_list(std::string_view text);

}  // namespace korvastel::list
