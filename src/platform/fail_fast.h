// The program's own end for what it cannot go on from. One file per system implements it.
#pragma once

#include <string_view>

namespace korvastel::platform {

// Ends the process at once, without unwinding, after writing `message` to standard error.
[[noreturn]] void fail_fast(std::string_view message);

}  // namespace korvastel::platform
