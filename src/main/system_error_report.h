#pragma once

#include <string>

#include "platform/platform.h"

namespace korvastel {

// The message for a failed open or read: one fixed lead-in, then the error number, its category
// and the system's text in double quotes. Which step failed is left to the failure's place.
std::string system_error_report(platform::ErrorCode code);

}  // namespace korvastel
