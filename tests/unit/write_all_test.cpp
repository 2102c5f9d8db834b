/*
 * Runs write_all against scripted answers instead of a real output, then compares its outcome with
 * what the shared g_write_script recorded. The script is started anew before each call, so the
 * counts belong to one case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/write_request.h"
#include "scripted_write_request.h"

namespace korvastel::platform {
namespace {

using testing::g_write_script;
using testing::scripted_write_request;
using testing::start_write_script;

TEST(WriteAll, HandsOnTheRestUntilAllIsTakenOrARequestEndsIt) {
  using Status = WriteOutcome::Status;
  // Twelve bytes with the line feed, which the three pieces add up to: 5 + 1 + 6.
  const std::string line = "line of ten\n";
  struct Case {
    const char* what;
    std::vector<WriteOutcome> answers;
    std::size_t taken;
    Status end;
  };
  // Status::written at the end does not prove that all was taken: the request that takes nothing
  // leaves 4 of 12 bytes with that status, so taken must be checked too.
  const Case cases[] = {
      {"taken whole by one request", {{Status::written, 12, 0}}, 12, Status::written},
      {"taken in three pieces, each request given the rest",
       {{Status::written, 5, 0}, {Status::written, 1, 0}, {Status::written, 6, 0}},
       12,
       Status::written},
      {"a request that takes nothing ends it",
       {{Status::written, 4, 0}, {Status::written, 0, 0}},
       4,
       Status::written},
      {"a failure after a part was taken",
       {{Status::written, 7, 0}, {Status::failed, 0, 28}},
       7,
       Status::failed},
      {"no output at all", {{Status::no_output, 0, 9}}, 0, Status::no_output},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_write_script(c.answers);
    const WriteAllOutcome outcome = write_all(text_bytes(line), scripted_write_request);
    EXPECT_EQ(outcome.taken, c.taken);
    EXPECT_EQ(outcome.end.status, c.end);
    EXPECT_EQ(g_write_script.requests, c.answers.size());  // none after the one that ended it
    EXPECT_EQ(g_write_script.taken, line.substr(0, c.taken));
  }
}

}  // namespace
}  // namespace korvastel::platform
