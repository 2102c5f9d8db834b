/*
 * Collects a source's bytes into one string, up to a limit.
 */
#include "list/text_file.h"

#include <vector>

#include "input/read_loop.h"

namespace korvastel::list {

TextRead read_text(platform::InputSource& source, std::size_t limit) {
  std::string text;
  bool too_large = false;
  std::vector<std::byte> room(std::size_t{64} * 1024);
  std::optional<std::string> failure =
      read_through(source, room, [&](std::span<const std::byte> bytes) {
        // The text never grows past the limit, so the subtraction cannot wrap: with a limit of 10
        // and 8 held, 3 more are too many.
        too_large = bytes.size() > limit - text.size();
        if (!too_large) {
          text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        return !too_large;
      });
  // A read error is reported ahead of the size.
  if (failure) {
    return {std::nullopt, std::move(*failure)};
  }
  if (too_large) {
    return {std::nullopt, "larger than " + std::to_string(limit) + " bytes"};
  }
  return {std::move(text), {}};
}

}  // namespace korvastel::list
