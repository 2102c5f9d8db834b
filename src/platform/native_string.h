// The system's own form of an argument or a path.
#pragma once

#include <string>

namespace korvastel::platform {

// An argument exactly as the system hands it over; a path stays in this form up to the open call.
#ifdef _WIN32
using NativeString = std::wstring;
#else
using NativeString = std::string;
#endif

}  // namespace korvastel::platform
