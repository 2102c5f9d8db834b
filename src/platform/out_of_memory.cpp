/*
 * A failed heap request ends the process here: allocate_or_fail passes its size to
 * fail_out_of_memory, which formats it on the stack and hands the text to fail_fast.
 */
#include "platform/out_of_memory.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "platform/fail_fast.h"

namespace korvastel::platform {

OutOfMemoryMessage::OutOfMemoryMessage(std::uint64_t requested) {
  static constexpr std::string_view LEAD = "memory allocation of ";
  static constexpr std::string_view TAIL = " bytes failed\n";
  // digits10 is 19, but the largest value has 20 digits, hence the + 1: 21 + 20 + 14 = 55
  // characters at most, so to_chars cannot run out of room.
  static_assert(LEAD.size() + std::numeric_limits<std::uint64_t>::digits10 + 1 + TAIL.size() <=
                std::tuple_size_v<decltype(text_)>);
  char* end = std::copy(LEAD.begin(), LEAD.end(), text_.data());
  end = std::to_chars(end, text_.data() + text_.size(), requested).ptr;
  end = std::copy(TAIL.begin(), TAIL.end(), end);
  length_ = static_cast<std::size_t>(end - text_.data());
}

void fail_out_of_memory(std::uint64_t requested) {
  const OutOfMemoryMessage message(requested);
  fail_fast(message.text());
}

void* allocate_or_fail(std::size_t size) {
  // malloc(0) may return null, which would be taken here for a failure.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  fail_out_of_memory(size);
}

}  // namespace korvastel::platform
