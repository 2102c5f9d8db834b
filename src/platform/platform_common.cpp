// The parts of the platform layer that are the same on every system.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace korvastel::platform {

void fail_out_of_memory(std::uint64_t requested) {
  // Built on the stack: the heap is what just ran out.
  static constexpr std::string_view LEAD = "memory allocation of ";
  static constexpr std::string_view TAIL = " bytes failed\n";
  std::array<char, 96> text{};
  char* end = std::copy(LEAD.begin(), LEAD.end(), text.data());
  end = std::to_chars(end, text.data() + text.size(), requested).ptr;
  end = std::copy(TAIL.begin(), TAIL.end(), end);
  fail_fast(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}

bool trace_requested() {
  const char* setting = std::getenv(std::string(TRACE_SETTING).c_str());
  return setting != nullptr && *setting != '\0' && std::string_view(setting) != "0";
}

}  // namespace korvastel::platform
