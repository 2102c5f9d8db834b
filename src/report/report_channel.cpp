#include "report/report_channel.h"

#include <span>

#include "base/fatal_failure.h"
#include "base/system_error_text.h"
#include "platform/platform.h"

namespace korvastel {

ReportChannel& ReportChannel::instance() {
  static ReportChannel channel;
  return channel;
}

void ReportChannel::print_line(std::string_view line) {
  std::string_view rest = line;
  while (!rest.empty()) {
    const platform::WriteOutcome outcome =
        platform::write_standard_output(platform::text_bytes(rest));
    switch (outcome.status) {
      case platform::WriteOutcome::Status::no_output: return;
      case platform::WriteOutcome::Status::failed:
        unwritten_.assign(rest);
        throw FatalFailure("failed printing to stdout: " + error_description(outcome.error));
      case platform::WriteOutcome::Status::written:
        if (outcome.count == 0) {
          unwritten_.assign(rest);
          throw FatalFailure("failed printing to stdout: failed to write the buffered data");
        }
        rest.remove_prefix(outcome.count);
        break;
    }
  }
}

void ReportChannel::flush_at_exit() noexcept {
  std::string_view rest = unwritten_;
  while (!rest.empty()) {
    const platform::WriteOutcome outcome =
        platform::write_standard_output(platform::text_bytes(rest));
    if (outcome.status != platform::WriteOutcome::Status::written || outcome.count == 0) {
      break;
    }
    rest.remove_prefix(outcome.count);
  }
  unwritten_.clear();
}

}  // namespace korvastel
