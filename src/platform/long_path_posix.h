// Paths longer than the system takes in one call, on POSIX systems: reached one folder at a time.
#pragma once

#include <string>

namespace korvastel::platform {

// The folder that holds the last component of `path`, opened one component at a time, each
// relative to the folder before it, so that any path the file system can reach is reached; and
// that last component. The folder is AT_FDCWD for a path of one component, and -1 (errno set)
// when a folder on the way cannot be opened.
struct PathEnd {
  int folder;
  std::string name;
};
PathEnd open_folder_of_last_component(const std::string& path);

// Closes the folder of a PathEnd, if one was opened, leaving errno as it was.
void close_folder(int folder);

// Opens `path` with `flags`, as open() would, whatever the path's length: a path the system
// refuses as too long is followed one component at a time. The descriptor lands above the
// standard streams. Returns it, or -1 with errno set.
int open_any_length(const std::string& path, int flags);

// Opens the folder at `path` for listing, as open() with O_DIRECTORY would, whatever the path's
// length. Returns the descriptor, or -1 with errno set.
int open_folder_for_listing(const std::string& path);

}  // namespace korvastel::platform
