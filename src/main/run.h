#pragma once

#include <vector>

#include "platform/native_string.h"

namespace korvastel {

// The whole run over the argument list (program name first): argument rule, input, hash,
// report. Returns the exit status: 0 after the report, 101 after any failure, whose diagnostic
// goes to standard error.
int run(const std::vector<platform::NativeString>& arguments);

}  // namespace korvastel
