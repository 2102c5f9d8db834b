#include "list/text_file.h"

#include <vector>

#include "base/system_error_text.h"

namespace korvastel::list {

std::variant<std::string, std::string> read_text(platform::InputSource& source, std::size_t limit) {
  using Read = std::variant<std::string, std::string>;
  std::string text;
  std::vector<std::byte> room(std::size_t{64} * 1024);
  for (;;) {
    const platform::InputSource::ReadOutcome outcome = source.read(room);
    if (outcome.error != 0) {
      return Read(std::in_place_index<1>, read_error_message(outcome.error));
    }
    if (!outcome.invalid_data_description.empty()) {
      return Read(std::in_place_index<1>,
                  read_invalid_data_message(outcome.invalid_data_description));
    }
    if (outcome.count == 0) {
      return Read(std::in_place_index<0>, std::move(text));
    }
    if (outcome.count > limit - text.size()) {
      return Read(std::in_place_index<1>, "larger than " + std::to_string(limit) + " bytes");
    }
    text.append(reinterpret_cast<const char*>(room.data()), outcome.count);
  }
}

}  // namespace korvastel::list
