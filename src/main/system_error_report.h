#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace korvastel {

// The message for a failed open or read: one fixed lead-in, then the error number, its category
// and the system's text in double quotes. Which step failed is left to the failure's place.
std::string system_error_report(platform::ErrorCode code);

// The same message for input that arrived but is not valid text where text is due (console
// input): the same lead-in, the category "invalid data" and the description in double quotes.
std::string invalid_data_report(std::string_view description);

}  // namespace korvastel
