#include "list/list_file_text.h"

#include <cstddef>
#include <variant>
#include <vector>

#include "base/system_error_text.h"
#include "platform/input_source.h"

namespace korvastel::list {

ListFileText read_list_file(const platform::NativeString& path) {
  auto opened = platform::InputSource::open_file(path);
  if (const auto* error = std::get_if<platform::ErrorCode>(&opened)) {
    return {std::nullopt, read_error_message(*error)};
  }
  platform::InputSource& source = std::get<platform::InputSource>(opened);
  std::string text;
  std::vector<std::byte> room(std::size_t{64} * 1024);
  for (;;) {
    const platform::InputSource::ReadOutcome outcome = source.read(room);
    if (outcome.error != 0) {
      return {std::nullopt, read_error_message(outcome.error)};
    }
    if (outcome.count == 0) {
      return {std::move(text), {}};
    }
    text.append(reinterpret_cast<const char*>(room.data()), outcome.count);
  }
}

}  // namespace korvastel::list
