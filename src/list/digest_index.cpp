/*
 * Groups list positions by digest in a hash map whose keys are views of the images' own digests;
 * find returns a view of the stored positions.
 */
#include "list/digest_index.h"

namespace korvastel::list {

DigestIndex::DigestIndex(const std::vector<ListedImage>& images) {
  positions_.reserve(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    positions_[images[i].digest].push_back(i);
  }
}

std::span<const std::size_t> DigestIndex::find(std::string_view digest) const {
  const auto found = positions_.find(digest);
  if (found == positions_.end()) {
    return {};
  }
  return found->second;
}

}  // namespace korvastel::list
