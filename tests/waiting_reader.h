// Sees from outside whether a program waits for a pipe to hold data. A program that reads a
// non-blocking pipe waits so only once a read has found the pipe empty; a test that writes only
// then knows that the program met the pipe empty, however busy the machine is.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace korvastel::testing {

// Whether a thread of `process` waits, in poll(), for the pipe that `pipe_end` is an end of to
// become readable, while the pipe holds nothing.
bool waits_on_empty_pipe(pid_t process, int pipe_end);

// Why this machine does not let a test see a process wait on a pipe, or nothing when it does. The
// answer comes from watching a process of the test's own wait so.
std::optional<std::string> why_pipe_waits_cannot_be_seen();

}  // namespace korvastel::testing
