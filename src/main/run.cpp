/*
 * Runs the steps in order: start SHA-1, open the input, feed the hasher, finish it and write the
 * report. A FatalFailure from any step skips the rest and becomes a diagnostic with its own
 * status. Both paths flush the report channel before returning.
 */
#include "main/run.h"

#include "base/fatal_failure.h"
#include "input/feed_input.h"
#include "korvastel_hash/korvastel_hash.h"
#include "main/failure_diagnostic.h"
#include "main/open_input.h"
#include "platform/input_source.h"
#include "platform/standard_streams.h"
#include "report/report.h"
#include "report/report_channel.h"

namespace korvastel {

namespace {
constexpr int SUCCESS_STATUS = 0;
constexpr int FATAL_FAILURE_STATUS = 101;
}  // namespace

int run(const std::vector<platform::NativeString>& arguments) {
  try {
    start_sha1();
    // Held inside the try: a failure's unwinding closes the input before the diagnostic is
    // written.
    platform::InputSource input = open_input(arguments);
    KorvastelHasher hasher;
    feed_input(input, hasher);
    // The hasher is given up here: finish() is called on an rvalue, so it must come after all
    // input is fed.
    const KorvastelResult result = std::move(hasher).finish();
    write_report(result);
  } catch (const FatalFailure& failure) {
    platform::write_standard_error(failure_diagnostic(failure, trace_requested()));
    ReportChannel::instance().flush_at_exit();
    return FATAL_FAILURE_STATUS;
  }
  ReportChannel::instance().flush_at_exit();
  return SUCCESS_STATUS;
}

}  // namespace korvastel
