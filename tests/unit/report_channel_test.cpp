/*
 * Runs ReportChannel against a scripted writer instead of the real standard output and checks
 * which bytes leave when a line is printed and which at exit. Each case lists the answers to
 * successive write requests: print_line uses up the first ones and flush_at_exit the rest. The
 * script is global and records the bytes taken and the requests made, so it is started anew before
 * each channel is used.
 */
#include "report/report_channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/fatal_failure.h"
#include "scripted_write_request.h"

namespace korvastel {
namespace {

using Status = platform::WriteOutcome::Status;

using testing::g_write_script;
using testing::scripted_write_request;
using testing::start_write_script;
using testing::TAKES_ALL;

TEST(ReportChannel, KeepsWhatAFailedWriteLeftForOneAttemptAtExit) {
  const std::string line = "Korvastel Hash (SHA-1): 0123456789abcdef0123456789abcdef01234567\n";
  constexpr platform::ErrorCode REFUSED = 5;
#ifdef _WIN32
  // As Wine words it, under which the Windows build's tests run.
  const std::string failed_write = "failed printing to stdout: Access denied. (os error 5)";
#else
  const std::string failed_write = "failed printing to stdout: Input/output error (os error 5)";
#endif
  struct Case {
    const char* what;
    // The answers to the line's requests, then to those at exit.
    std::vector<platform::WriteOutcome> answers;
    // How many of the answers print_line uses; those after them are for the exit.
    std::size_t requests_for_the_line;
    std::optional<std::string> failure;  // the text print_line raises, if it raises
    std::string taken_for_the_line;
    std::string taken_at_exit;
  };
  // The line is 65 bytes long. In the case of short writes, 10 and 20 are taken before the
  // failure, so 35 remain; at exit 7 go out, then the last 28.
  const Case cases[] = {
      {"taken whole: nothing is left for the exit",
       {{Status::written, TAKES_ALL, 0}},
       1,
       std::nullopt,
       line,
       ""},
      {"the first request fails: the whole line goes out at exit",
       {{Status::failed, 0, REFUSED}, {Status::written, TAKES_ALL, 0}},
       1,
       failed_write,
       "",
       line},
      {"short writes, then a failure: the rest goes out at exit, in pieces",
       {{Status::written, 10, 0},
        {Status::written, 20, 0},
        {Status::failed, 0, REFUSED},
        {Status::written, 7, 0},
        {Status::written, TAKES_ALL, 0}},
       3,
       failed_write,
       line.substr(0, 30),
       line.substr(30)},
      {"the attempt at exit is cut short: it is not repeated",
       {{Status::written, 10, 0},
        {Status::failed, 0, REFUSED},
        {Status::written, 4, 0},
        {Status::failed, 0, REFUSED}},
       2,
       failed_write,
       line.substr(0, 10),
       line.substr(10, 4)},
      {"a request that takes nothing fails the line",
       {{Status::written, 3, 0}, {Status::written, 0, 0}, {Status::written, TAKES_ALL, 0}},
       2,
       "failed printing to stdout: failed to write the buffered data",
       line.substr(0, 3),
       line.substr(3)},
      {"no standard output: the rest of the line is dropped, also at exit",
       {{Status::written, 10, 0}, {Status::no_output, 0, 0}},
       2,
       std::nullopt,
       line.substr(0, 10),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_write_script(c.answers);
    ReportChannel channel(scripted_write_request);

    // Stays empty if nothing is raised, so a case can also demand that print_line returns
    // normally.
    std::optional<std::string> failure;
    try {
      channel.print_line(line);
    } catch (const FatalFailure& raised) {
      failure = raised.message();
    }
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(g_write_script.requests, c.requests_for_the_line);
    EXPECT_EQ(g_write_script.taken, c.taken_for_the_line);

    // The attempt at exit, and a second call that must find nothing left.
    g_write_script.taken.clear();
    // Only the bytes were cleared, not the count of requests. The total below therefore also shows
    // that the second call asked for nothing and that no answer was left over.
    channel.flush_at_exit();
    channel.flush_at_exit();
    EXPECT_EQ(g_write_script.taken, c.taken_at_exit);
    EXPECT_EQ(g_write_script.requests, c.answers.size()) << "requests asked in all";
  }
}

}  // namespace
}  // namespace korvastel
