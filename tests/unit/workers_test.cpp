// The worker pool of the collection program: results in order, whatever finishes first; a
// failing delivery; threads the system will not start.
#include "list/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace korvastel::list {
namespace {

// Starts the first `allowed` threads asked for and refuses the rest as a process limit does;
// counts what was asked.
struct LimitedStart {
  unsigned allowed;
  std::atomic<unsigned> asked{0};
  ThreadStart start() {
    return [this](std::function<void()> body) {
      if (asked++ >= allowed) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      return std::thread(std::move(body));
    };
  }
};

TEST(Workers, DeliverEveryResultInOrderWithAsManyThreadsAsStart) {
  struct Case {
    const char* what;
    unsigned workers;
    unsigned allowed;
    unsigned expected_asked;
    bool several_run;  // at least two threads: item 0 waits for item 5, so 5 is done first
  };
  const Case cases[] = {
      {"all start", 4, 100, 4, true},
      {"never more threads than items", 64, 100, 10, true},
      {"the third is refused: two do the work", 8, 2, 3, true},
      {"none starts: the calling thread does the work", 8, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LimitedStart start{c.allowed};
    std::vector<std::size_t> delivered;
    std::atomic<bool> fifth_done{false};
    in_order_on_workers<std::string>(
        10, c.workers,
        [&](std::size_t i) {
          while (i == 0 && c.several_run && !fifth_done) {
            std::this_thread::yield();
          }
          if (i == 5) {
            fifth_done = true;
          }
          return std::to_string(i * i);
        },
        [&](std::size_t i, const std::string& result) {
          EXPECT_EQ(result, std::to_string(i * i));
          delivered.push_back(i);
        },
        [] {}, start.start());
    EXPECT_EQ(start.asked, c.expected_asked);
    EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }
}

TEST(Workers, AFailingDeliveryStopsTheWorkAndReachesTheCaller) {
  for (const unsigned allowed : {1U, 0U}) {
    SCOPED_TRACE(allowed == 0 ? "on the calling thread" : "on one worker");
    LimitedStart start{allowed};
    constexpr std::size_t COUNT = 1'000'000;
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> worked{0};
    EXPECT_THROW(in_order_on_workers<int>(
                     COUNT, 1,
                     [&](std::size_t i) {
                       ++worked;
                       // Item 1 is done only once the delivery of item 0 has failed.
                       while (i > 0 && !failed) {
                         std::this_thread::yield();
                       }
                       return 0;
                     },
                     [&](std::size_t, int) {
                       failed = true;
                       throw std::runtime_error("the output is gone");
                     },
                     [] {}, start.start()),
                 std::runtime_error);
    // A pool that went on would have worked through every item.
    EXPECT_LT(worked, COUNT / 2);
  }
}

}  // namespace
}  // namespace korvastel::list
