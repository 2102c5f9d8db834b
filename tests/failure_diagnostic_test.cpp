/*
 * Checks the text built for a fatal failure, once with the trace switched off and once with it on,
 * against a first line assembled from the failure's own recorded place.
 */
#include "main/failure_diagnostic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korvastel {
namespace {

TEST(FailureDiagnostic, NamesThreadMessageAndPlaceThenTheTraceOrAHintAtIt) {
  const FatalFailure failure("something broke");
  const std::string first_line = "korvastel-hash: thread 'main' failed: something broke, at " +
                                 std::string(failure.place().file_name()) + ":" +
                                 std::to_string(failure.place().line()) + ":" +
                                 std::to_string(failure.place().column()) + "\n";
  // The expected text reuses this same place, so only this check would catch a wrong file name.
  EXPECT_EQ(std::string(failure.place().file_name()), "tests/failure_diagnostic_test.cpp");
  EXPECT_EQ(failure_diagnostic(failure, false),
            first_line +
                "note: set the environment variable KORVASTEL_HASH_TRACE=1 to show the trace "
                "of calls\n");

  const std::string traced = failure_diagnostic(failure, true);
  const std::string trace_lead =
      first_line + "trace of calls, innermost first (KORVASTEL_HASH_TRACE is set):\n";
  ASSERT_TRUE(traced.starts_with(trace_lead)) << traced;
  ASSERT_FALSE(failure.call_trace().empty());
  // One newline for each call plus two for the lead lines: 5 calls need 7, so a call spanning two
  // lines fails.
  EXPECT_EQ(static_cast<std::size_t>(std::count(traced.begin(), traced.end(), '\n')),
            2 + failure.call_trace().size())
      << traced;
}

}  // namespace
}  // namespace korvastel
