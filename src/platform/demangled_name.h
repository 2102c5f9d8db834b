// The readable form of a symbol's name, as the trace of calls shows it on every system.
#pragma once

#include <string>

namespace korvastel::platform {

// The C++ name that `symbol` encodes, or `symbol` itself when it encodes none (a C function, or a
// name the runtime cannot decode).
std::string demangled_name(const char* symbol);

}  // namespace korvastel::platform
