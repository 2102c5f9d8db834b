/*
 * Makes a failure in this process and checks the text reported for it, first without and then with
 * its trace of calls. The second test checks which values of the environment setting ask for that
 * trace. It changes the environment of the whole test process, so it removes the setting when it
 * is done.
 */
#include "main/failure_diagnostic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace korvastel {
namespace {

TEST(FailureDiagnostic, NamesThreadMessageAndPlaceThenTheTraceOrAHintAtIt) {
  const FatalFailure failure("something broke");
  const std::string first_line = "korvastel-hash: thread 'main' failed: something broke, at " +
                                 std::string(failure.place().file_name()) + ":" +
                                 std::to_string(failure.place().line()) + ":" +
                                 std::to_string(failure.place().column()) + "\n";
  // The expected text is built from the failure's own place and would agree with a wrong one, so
  // the file is pinned here to the one that made the failure.
  EXPECT_EQ(std::string(failure.place().file_name()), "tests/unit/failure_diagnostic_test.cpp");
  EXPECT_EQ(failure_diagnostic(failure, false),
            first_line +
                "note: set the environment variable KORVASTEL_HASH_TRACE=1 to show the trace "
                "of calls\n");

  const std::string traced = failure_diagnostic(failure, true);
  const std::string trace_lead =
      first_line + "trace of calls, innermost first (KORVASTEL_HASH_TRACE is set):\n";
  ASSERT_TRUE(traced.starts_with(trace_lead)) << traced;
  // With an empty trace the count below would hold for a heading with nothing under it.
  ASSERT_FALSE(failure.call_trace().empty());
  // Two line feeds end the message and the heading, and each call takes one line: a trace of 3
  // calls gives 5.
  EXPECT_EQ(static_cast<std::size_t>(std::count(traced.begin(), traced.end(), '\n')),
            2 + failure.call_trace().size())
      << traced;
}

// Sets the trace setting for this process, or removes it.
void set_trace_setting(const std::optional<std::string>& value) {
  const std::string name(TRACE_SETTING);
#ifdef _WIN32
  // Windows removes a variable given an empty value, so an empty setting is an absent one there.
  _putenv_s(name.c_str(), value.value_or("").c_str());
#else
  if (value) {
    // The last argument makes setenv overwrite; with 0, each later case would still see the first
    // value set.
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
#endif
}

TEST(FailureDiagnostic, TraceIsShownForAnySettingButEmptyOrZero) {
  struct Case {
    const char* what;
    std::optional<std::string> value;
    bool shown;
  };
  const Case cases[] = {
      {"unset", std::nullopt, false}, {"empty", "", false},
      {"zero", "0", false},           {"one", "1", true},
      {"other text", "full", true},   {"zero zero", "00", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_trace_setting(c.value);
    EXPECT_EQ(trace_requested(), c.shown);
  }
  set_trace_setting(std::nullopt);
}

}  // namespace
}  // namespace korvastel
