// The images of a list by their digest, so that an image is matched whatever its name in one
// look-up: a run over many images against a long list stays one pass over each.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "list/list_line.h"

namespace korvastel::list {

class DigestIndex {
public:
  // `images` must outlive the index, unchanged.
  explicit DigestIndex(const std::vector<ListedImage>& images);

  // The positions in `images` of those with `digest` (40 lower-case hex digits), in the list's
  // order; none when no listed image has it.
  std::span<const std::size_t> find(std::string_view digest) const;

private:
  std::unordered_map<std::string_view, std::vector<std::size_t>> positions_;
};

}  // namespace korvastel::list
