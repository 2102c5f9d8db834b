/*
 * Words the messages for input that could not be read, with one shared lead-in for system errors
 * and invalid data.
 */
#include "main/system_error_report.h"

namespace korvastel {

namespace {
constexpr std::string_view LEAD_IN = "could not read the input: ";
}

std::string system_error_report(platform::ErrorCode code) {
  const platform::SystemMessage message = platform::system_message(code);
  std::string report = std::string(LEAD_IN) + "error " + std::to_string(code) + " (" +
                       std::string(platform::error_category(code)) + "): ";
  // Quotes mark text found for the code; when none was found, the substitute text goes in without
  // them.
  if (message.found) {
    report += '"' + message.text + '"';
  } else {
    report += message.text;
  }
  return report;
}

std::string invalid_data_report(std::string_view description) {
  return std::string(LEAD_IN) + "invalid data: \"" + std::string(description) + '"';
}

}  // namespace korvastel
