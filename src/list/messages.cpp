#include "list/messages.h"

#include "platform/standard_streams.h"

namespace korvastel::list {

void tell(const std::string& line) {
  platform::write_standard_error("korvastel-hash-list: " + line + "\n");
}

std::string plural(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace korvastel::list
