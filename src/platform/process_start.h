// The process's start: what it sets up before anything else, and its arguments. One file per
// system implements it.
#pragma once

#include <vector>

#include "platform/native_string.h"

namespace korvastel::platform {

// Called once by the entry point before anything else: sets the process up so that failed
// writes are reported rather than ending it by signal.
void start_process();

// For a program that opens files on some threads while it writes on another: called after
// start_process(), before any other thread starts. A standard stream the process was started
// without then stays missing whatever is opened later, where a file opened meanwhile (a library's,
// or one of the program's own in the moment before it is moved) would take its number and its
// writes. The tool does without: under a descriptor limit of three or less, its SHA-1 library
// needs a closed stream's number for a moment as it starts.
void hold_missing_standard_streams();

// The argument list, program name first (always present), from what the system passed to
// main(). Windows takes it from the process's UTF-16 command line instead, which keeps every
// path exactly as typed where main()'s went through the code page.
std::vector<NativeString> arguments(int argc, char** argv);

}  // namespace korvastel::platform
