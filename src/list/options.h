// The command line of korvastel-hash-list after its command: options, then operands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/native_string.h"

namespace korvastel::list {

struct Options {
  unsigned workers = 0;  // from --jobs; else one a processor
  std::vector<platform::NativeString> patterns;
  std::vector<platform::NativeString> operands;
};

// Reads `arguments` from the one after the command: the options, then the operands; "--" ends
// the options, and so does the first operand. A lone "-" is an operand. `--name` is taken only
// when `take_patterns`. Returns why the arguments are wrong, or nothing.
std::optional<std::string> parse_options(const std::vector<platform::NativeString>& arguments,
                                         bool take_patterns, Options& options);

// Says why the command line is wrong, then the usage, on standard error; returns WRONG_USE.
int wrong_use(const std::string& why);

}  // namespace korvastel::list
