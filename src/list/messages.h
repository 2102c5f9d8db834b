// What the program tells its user on standard error, beside the verdicts, and how it shows names
// there and in the verdicts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/native_string.h"

namespace korvastel::list {

// Writes "korvastel-hash-list: ", `line` and a line feed to standard error.
void tell(const std::string& line);

// "1 image", "2 images": the count, a space, and the word that fits it.
std::string plural(std::uint64_t count, std::string_view one, std::string_view many);

// `name` as it is shown on a terminal, where a control character in it (one from a shared list,
// say) would be obeyed rather than shown: a name that holds one (C0, DEL or C1), or that begins
// with a backslash, is shown behind a backslash, each backslash in it doubled and each byte of a
// control character written \xHH; any other name as it is. The escape is reversible; a list
// itself keeps names exactly.
std::string for_terminal(std::string_view name);

// A name of the system's, shown: what cannot be shown replaced, then as for_terminal shows it.
std::string shown(const platform::NativeString& name);

}  // namespace korvastel::list
