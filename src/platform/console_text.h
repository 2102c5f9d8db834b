// Text rules the Windows console needs, kept free of system calls so that they build and are
// tested everywhere: the console speaks UTF-16, the tool's bytes are UTF-8. The conversion
// itself is the system's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvastel::platform {

// The description of console input that is not valid UTF-16.
inline constexpr std::string_view UNPAIRED_SURROGATE_TEXT =
    "Windows stdin in console mode does not support non-UTF-16 input; encountered unpaired "
    "surrogate";

// Typed at the start of a console read, it ends the input.
inline constexpr char16_t CTRL_Z = 26;

// Turns what the console hands over, read by read, into runs of UTF-16 text that can each be
// converted in one piece. A surrogate pair that one read splits is joined with the next read;
// whether the text is valid UTF-16 is left to the conversion, which refuses a surrogate without
// its partner. A Ctrl+Z that ends a read is dropped, and a read that holds nothing once it is
// dropped ends the input: so the user ends the input by typing Ctrl+Z at the start of a read.
class ConsoleInputJoiner {
public:
  struct Step {
    // The units of this read, possibly none; at the end, the first half of a pair whose second
    // half can no longer come, if one was held.
    std::u16string units;
    bool ended = false;  // the input is over
  };
  Step join(std::u16string_view read);

private:
  char16_t held_high_surrogate_ = 0;  // the first half of a pair whose second half is still due
};

// How many bytes of `utf8` make up its first `units` UTF-16 units, counting whole characters
// only, so that what the console reports as written maps back onto the line's bytes.
std::size_t utf8_length_of_utf16_prefix(std::string_view utf8, std::size_t units);

// The longest prefix of `utf8` of at most `limit` bytes that does not cut a character in two.
std::size_t complete_utf8_prefix_length(std::string_view utf8, std::size_t limit);

}  // namespace korvastel::platform
