#include "base/system_error_text.h"

namespace korvastel {

namespace {
constexpr std::string_view READ_LEAD_IN = "could not read the input: ";
}

std::string read_error_message(platform::ErrorCode code) {
  const platform::SystemMessage message = platform::system_message(code);
  std::string report = std::string(READ_LEAD_IN) + "error " + std::to_string(code) + " (" +
                       std::string(platform::error_category(code)) + "): ";
  if (message.found) {
    report += '"' + message.text + '"';
  } else {
    report += message.text;
  }
  return report;
}

std::string read_invalid_data_message(std::string_view description) {
  return std::string(READ_LEAD_IN) + "invalid data: \"" + std::string(description) + '"';
}

std::string write_error_description(platform::ErrorCode code) {
  const platform::SystemMessage message = platform::system_message(code);
  if (!message.found) {
    return "OS Error " + std::to_string(code) + " (" + message.text + ")";
  }
  return message.text + " (os error " + std::to_string(code) + ")";
}

}  // namespace korvastel
