// The read loop over the platform's input, in process: the buffer it reads with and the room it
// asks of a pipe.
#include "input/feed_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

#include "input/read_size.h"
#include "write_whole.h"

namespace korvastel {
namespace {

TEST(FeedInput, EnlargesAPipeOnStandardInputToHoldOneRead) {
  std::array<int, 2> ends{-1, -1};
  ASSERT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
  const int held_at_first = ::fcntl(ends[0], F_GETPIPE_SZ);
  ASSERT_GT(held_at_first, 0);
  testing::write_whole(ends[1], std::string("\0\0\0\0\1\2\3\4", 8));
  ::close(ends[1]);
  const int saved_input = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  ::dup2(ends[0], 0);
  KorvastelHasher hasher;
  platform::InputSource input = platform::InputSource::standard_input();
  feed_input(input, hasher);
  const int held_after = ::fcntl(0, F_GETPIPE_SZ);
  ::dup2(saved_input, 0);
  ::close(saved_input);
  ::close(ends[0]);
  EXPECT_EQ(static_cast<std::size_t>(held_after),
            std::max(static_cast<std::size_t>(held_at_first), chosen_read_size()));
  EXPECT_EQ(std::move(hasher).finish().first_sample, 1U);
}

}  // namespace
}  // namespace korvastel
