// Text conversions the Windows console needs, kept free of system calls so that they build and
// are tested everywhere: the console speaks UTF-16, the tool's bytes are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvastel::platform {

// The description of console input that is not valid UTF-16.
inline constexpr std::string_view UNPAIRED_SURROGATE_TEXT =
    "Windows stdin in console mode does not support non-UTF-16 input; encountered unpaired "
    "surrogate";

// Appends the UTF-8 form of `units` to `out`. Returns false, leaving `out` partly appended, when
// a surrogate has no partner.
bool append_utf8(std::u16string_view units, std::string& out);

// Turns what the console hands over, read by read, into the UTF-8 bytes of the typed text.
// A surrogate pair that one read splits is joined with the next read. A Ctrl+Z (26) that ends a
// read is dropped, and a read that holds nothing once it is dropped ends the input: so the user
// ends the input by typing Ctrl+Z at the start of a read.
class ConsoleInputDecoder {
public:
  struct Step {
    std::string bytes;                // complete characters of this read, possibly none
    bool ended = false;               // the input is over; `bytes` is empty
    bool unpaired_surrogate = false;  // the input is not valid UTF-16; nothing more is decoded
  };
  Step decode(std::u16string_view units);

private:
  char16_t held_high_surrogate_ = 0;  // the first half of a pair whose second half is still due
};

// How many bytes of `utf8` make up its first `units` UTF-16 units, counting whole characters
// only, so that what the console reports as written maps back onto the line's bytes.
std::size_t utf8_length_of_utf16_prefix(std::string_view utf8, std::size_t units);

// The longest prefix of `utf8` of at most `limit` bytes that does not cut a character in two.
std::size_t complete_utf8_prefix_length(std::string_view utf8, std::size_t limit);

}  // namespace korvastel::platform
