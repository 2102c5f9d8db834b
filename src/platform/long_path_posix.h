// Paths longer than the system takes in one call, on POSIX systems: reached one folder at a time.
#pragma once

#include <string>

namespace korvastel::platform {

// Opens the folder at `path` for listing, as open() with O_DIRECTORY would, whatever the path's
// length: a path the system refuses as too long is followed one component at a time. Returns the
// descriptor, or -1 with errno set.
int open_folder_for_listing(const std::string& path);

}  // namespace korvastel::platform
