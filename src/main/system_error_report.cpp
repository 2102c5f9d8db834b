#include "main/system_error_report.h"

namespace korvastel {

std::string system_error_report(platform::ErrorCode code) {
  const platform::SystemMessage message = platform::system_message(code);
  std::string report = "could not read the input: error " + std::to_string(code) + " (" +
                       std::string(platform::error_category(code)) + "): ";
  if (message.found) {
    report += '"' + message.text + '"';
  } else {
    report += message.text;
  }
  return report;
}

}  // namespace korvastel
