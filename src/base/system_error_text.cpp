/*
 * Builds the message texts. Read and folder failures put a lead-in before the shared error_report,
 * while write failures have a wording of their own. Both wordings ask the platform for the
 * system's text and branch on whether it was found.
 */
#include "base/system_error_text.h"

namespace korvastel {

namespace {
constexpr std::string_view READ_LEAD_IN = "could not read the input: ";
constexpr std::string_view FOLDER_LEAD_IN = "could not list the folder: ";

// The error number, its category and the system's text in double quotes (unquoted, saying why,
// when the system has no text).
std::string error_report(platform::ErrorCode code) {
  const platform::SystemMessage message = platform::system_message(code);
  std::string report =
      "error " + std::to_string(code) + " (" + std::string(platform::error_category(code)) + "): ";
  // When nothing was found, text holds the reason instead, and the missing quotes tell the two
  // apart.
  if (message.found) {
    report += '"' + message.text + '"';
  } else {
    report += message.text;
  }
  return report;
}
}  // namespace

std::string read_error_message(platform::ErrorCode code) {
  // The lead-in becomes a std::string first because operator+ does not join two string_views.
  return std::string(READ_LEAD_IN) + error_report(code);
}

// No error code appears, as no system call failed. The kind brings its own article: "a FIFO" gives
// "not a file but a FIFO, which is never opened".
std::string not_a_file_message(std::string_view kind) {
  return std::string(READ_LEAD_IN) + "not a file but " + std::string(kind) +
         ", which is never opened";
}

std::string folder_error_message(platform::ErrorCode code) {
  return std::string(FOLDER_LEAD_IN) + error_report(code);
}

std::string read_invalid_data_message(std::string_view description) {
  return std::string(READ_LEAD_IN) + "invalid data: \"" + std::string(description) + '"';
}

// The number follows the text here: code 28 gives the text, then " (os error 28)".
std::string write_error_description(platform::ErrorCode code) {
  const platform::SystemMessage message = platform::system_message(code);
  if (!message.found) {
    return "OS Error " + std::to_string(code) + " (" + message.text + ")";
  }
  return message.text + " (os error " + std::to_string(code) + ")";
}

}  // namespace korvastel
