#pragma once

#include <vector>

#include "main/input_bytes.h"
#include "platform/platform.h"

namespace korvastel {

// Applies the argument rule and reads the chosen source to its end: standard input when the
// list holds only the program name, the named file when it holds one more. Raises FatalFailure
// for more arguments, a failed open or a failed read; nothing is read in the first case.
InputBytes read_input(const std::vector<platform::NativeString>& arguments);

}  // namespace korvastel
