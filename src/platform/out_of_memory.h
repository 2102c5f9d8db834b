// The one way the tool ends when memory runs out: at once, after "memory allocation of N bytes
// failed" on standard error, rather than unwinding through code that may itself need memory to
// report it. The program's operator new, libgcrypt's allocation handler (both through
// allocate_or_fail) and the Windows command line's split all end here.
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

// `size` bytes from the C heap, at least one so that every request gets a block of its own, or a
// fast failure for `size` when the heap has none.
void* allocate_or_fail(std::size_t size);

}  // namespace korvastel::platform
