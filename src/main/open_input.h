#pragma once

#include <vector>

#include "platform/input_source.h"
#include "platform/native_string.h"

namespace korvastel {

// Applies the argument rule and opens the chosen source: standard input when the list holds only
// the program name, the named file when it holds one more. Raises FatalFailure for more
// arguments (before anything is opened or read) and for a failed open.
platform::InputSource open_input(const std::vector<platform::NativeString>& arguments);

}  // namespace korvastel
