// Sees from outside whether a program waits on a pipe: for data, or for room to write. A program
// with a non-blocking pipe waits so only once a read has found it empty or a write has found it
// full; a test that feeds or empties the pipe only then knows that the program met that state,
// however busy the machine is.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace korvastel::testing {

enum class PipeWait {
  for_data,  // to read, while the pipe holds nothing
  for_room,  // to write
};

// Whether a thread of `process` waits, in poll(), on the pipe that `pipe_end` is an end of.
bool waits_on_pipe(pid_t process, int pipe_end, PipeWait wait);

// Why this machine does not let a test see a process wait on a pipe, or nothing when it does. The
// answer comes from watching a process of the test's own wait so.
std::optional<std::string> why_pipe_waits_cannot_be_seen();

}  // namespace korvastel::testing
