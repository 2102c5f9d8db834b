// How the programs' messages word a system error and the failures akin to one, side by side so that
// they stay alike: a failed open or read, an image that is no file, a folder that cannot be listed,
// input that is not valid text, and a failed write of a report line.
#pragma once

#include <string>
#include <string_view>

#include "platform/error_text.h"

namespace korvastel {

// The message for a failed open or read: one fixed lead-in, then the error number, its category
// and the system's text in double quotes (unquoted, saying why, when the system has no text).
// Which step failed is left to the failure's place.
std::string read_error_message(platform::ErrorCode code);

// The message for an image that is not opened because it is no file: "could not read the
// input: ", then what it is instead (`kind`, "a FIFO") and that it is never opened.
std::string not_a_file_message(std::string_view kind);

// The message for a folder that cannot be listed: its own lead-in, then the error report as a
// failed read words it.
std::string folder_error_message(platform::ErrorCode code);

// The read failure's message for input that arrived but is not valid text where text is due
// (console input): the same lead-in, the category "invalid data" and the description in double
// quotes.
std::string read_invalid_data_message(std::string_view description);

// The system's text for a failed write, then " (os error N)"; when the system has no text,
// "OS Error N (" and why ")".
std::string write_error_description(platform::ErrorCode code);

}  // namespace korvastel
