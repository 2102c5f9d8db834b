/*
 * Puts one piece of text on standard output whole or throws OutputFailure, so that callers need
 * not check a result. run_list() catches the exception, tells its message unless it is empty, and
 * ends the run with the status for failed output.
 */
#include "list/list_output.h"

#include "base/system_error_text.h"
#include "platform/standard_streams.h"
#include "platform/write_request.h"

namespace korvastel::list {

void write_output_line(std::string_view line) {
  const platform::WriteAllOutcome outcome =
      platform::write_all(platform::text_bytes(line), platform::write_standard_output);
  // Success is judged by the bytes taken, before the status is looked at.
  if (outcome.taken == line.size()) {
    return;
  }
  constexpr std::string_view LEAD = "failed printing to stdout: ";
  switch (outcome.end.status) {
    case platform::WriteOutcome::Status::no_output:
      throw OutputFailure{std::string(LEAD) + "there is no standard output"};
    case platform::WriteOutcome::Status::failed:
      if (platform::reader_went_away(outcome.end.error)) {
        // The empty message keeps run_list() silent, but the run still ends with the status for
        // failed output.
        throw OutputFailure{};
      }
      throw OutputFailure{std::string(LEAD) + write_error_description(outcome.end.error)};
    // Leaves the switch for the general message below, so a short write without a system error is
    // still a failure.
    case platform::WriteOutcome::Status::written: break;  // but nothing taken
  }
  throw OutputFailure{std::string(LEAD) + "failed to write the buffered data"};
}

}  // namespace korvastel::list
