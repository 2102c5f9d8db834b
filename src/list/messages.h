// What the program tells its user on standard error, beside the verdicts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvastel::list {

// Writes "korvastel-hash-list: ", `line` and a line feed to standard error.
void tell(const std::string& line);

// "1 image", "2 images": the count, a space, and the word that fits it.
std::string plural(std::uint64_t count, std::string_view one, std::string_view many);

}  // namespace korvastel::list
