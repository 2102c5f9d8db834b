// The rules for the descriptors the tool opens on POSIX systems: the standard streams keep their
// numbers, and no descriptor of the tool's own ever stands in for one of them.
#pragma once

namespace korvastel::platform {

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// A copy of `descriptor` at the lowest free number above the standard streams, or -1 with errno
// set. Under a descriptor limit of 3 or less there is no such number: the copy then fails as the
// limit's own failure does, with too many open files.
int copy_above_standard_streams(int descriptor);

// Closes `descriptor`, leaving errno as the failure before it set it.
void close_keeping_errno(int descriptor);

// openat(), with the descriptor it opens moved above the standard streams; -1 with errno set on
// failure.
int open_at(int directory, const char* name, int flags);

// Whether the process has `descriptor` at all (a placeholder that
// hold_missing_standard_streams() put there is not the stream). A descriptor that is open but not
// for the transfer asked of it also fails with EBADF, and that is a failure to report, not a
// missing stream.
bool is_open(int descriptor);

}  // namespace korvastel::platform
