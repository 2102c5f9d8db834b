// The process's start: what it sets up before anything else, and its arguments. One file per
// system implements it.
#pragma once

#include <vector>

#include "platform/native_string.h"

namespace korvastel::platform {

// Called once by the entry point before anything else: sets the process up so that failed
// writes are reported rather than ending it by signal.
void start_process();

// The argument list, program name first (always present), from what the system passed to
// main(). Windows takes it from the process's UTF-16 command line instead, which keeps every
// path exactly as typed where main()'s went through the code page.
std::vector<NativeString> arguments(int argc, char** argv);

}  // namespace korvastel::platform
