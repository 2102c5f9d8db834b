// The one way the tool ends when memory runs out: at once, after "memory allocation of N bytes
// failed" on standard error, rather than unwinding through code that may itself need memory to
// report it. The program's operator new, libgcrypt's allocation handler and the Windows command
// line's split all end here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvastel::platform {

// "memory allocation of N bytes failed\n", built in storage of its own: the heap is what ran out.
class OutOfMemoryMessage {
public:
  explicit OutOfMemoryMessage(std::uint64_t requested);
  std::string_view text() const { return {text_.data(), length_}; }

private:
  std::array<char, 64> text_{};
  std::size_t length_ = 0;
};

// Fails fast with the OutOfMemoryMessage for `requested` bytes.
[[noreturn]] void fail_out_of_memory(std::uint64_t requested);

}  // namespace korvastel::platform
