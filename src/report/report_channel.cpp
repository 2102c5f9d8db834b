/*
 * Sends each line through write_all and keeps the unsent tail of a failed one, which flush_at_exit
 * tries once more.
 */
#include "report/report_channel.h"

#include <span>

#include "base/fatal_failure.h"
#include "base/system_error_text.h"
#include "platform/write_request.h"

namespace korvastel {

ReportChannel& ReportChannel::instance() {
  static ReportChannel channel;
  return channel;
}

void ReportChannel::print_line(std::string_view line) {
  const platform::WriteAllOutcome outcome =
      platform::write_all(platform::text_bytes(line), write_request_);
  if (outcome.taken == line.size()) {
    return;
  }
  switch (outcome.end.status) {
    // Nothing is kept here, so the exit flush does not retry a dropped line.
    case platform::WriteOutcome::Status::no_output: return;
    case platform::WriteOutcome::Status::failed:
      // Only the tail is kept: if 4 of 10 bytes were taken, the last 6 remain, and a later retry
      // repeats nothing.
      unwritten_.assign(line.substr(outcome.taken));
      throw FatalFailure("failed printing to stdout: " +
                         write_error_description(outcome.end.error));
    case platform::WriteOutcome::Status::written:  // but nothing taken
      unwritten_.assign(line.substr(outcome.taken));
      throw FatalFailure("failed printing to stdout: failed to write the buffered data");
  }
}

void ReportChannel::flush_at_exit() noexcept {
  // The outcome is ignored, and clearing afterwards makes a second call write nothing.
  platform::write_all(platform::text_bytes(unwritten_), write_request_);
  unwritten_.clear();
}

}  // namespace korvastel
