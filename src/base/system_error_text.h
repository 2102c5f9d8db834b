// The two ways a failure's message words a system error, side by side: the report of a failed
// open or read of the input, and the description of a failed write of a report line.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace korvastel {

// The message for a failed open or read: one fixed lead-in, then the error number, its category
// and the system's text in double quotes (unquoted, saying why, when the system has no text).
// Which step failed is left to the failure's place.
std::string system_error_report(platform::ErrorCode code);

// The same message for input that arrived but is not valid text where text is due (console
// input): the same lead-in, the category "invalid data" and the description in double quotes.
std::string invalid_data_report(std::string_view description);

// The system's text for a failed write, then " (os error N)"; when the system has no text,
// "OS Error N (" and why ")".
std::string error_description(platform::ErrorCode code);

}  // namespace korvastel
