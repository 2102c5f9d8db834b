#include "platform/long_path_posix.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/descriptors_posix.h"

namespace korvastel::platform {

namespace {

int open_directory_at(int directory, const char* name) {
#ifdef O_PATH
  constexpr int SEARCH_ONLY = O_PATH;  // a folder we may pass through but not list still opens
#else
  constexpr int SEARCH_ONLY = O_RDONLY;
#endif
  return open_at(directory, name, SEARCH_ONLY | O_DIRECTORY | O_CLOEXEC);
}

// A folder of the process's descriptors (/proc/self/fd and the like) lists the walk's own handle
// among them, where the same path opened whole meets no such descriptor. So before a name that is
// the handle's number is looked up in it, the handle is moved to another number. Fails, with the
// handle closed, when the descriptor limit leaves no other number.
bool move_handle_off_name(int& directory, const std::string& name) {
  if (directory == AT_FDCWD || name != std::to_string(directory)) {
    return true;
  }
  const int moved = copy_above_standard_streams(directory);
  close_keeping_errno(directory);
  directory = moved;
  return moved >= 0;
}

}  // namespace

PathEnd open_folder_of_last_component(const std::string& path) {
  std::vector<std::string> components;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) {
      components.emplace_back(path, start, slash - start);
    }
    start = slash + 1;
  }
  if (!path.empty() && path.back() == '/') {
    components.emplace_back(".");  // a trailing slash insists on a folder
  }
  if (components.empty()) {
    return {AT_FDCWD, path};
  }
  int directory = path.front() == '/' ? open_directory_at(AT_FDCWD, "/") : AT_FDCWD;
  if (directory < 0 && directory != AT_FDCWD) {
    return {-1, {}};
  }
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    if (!move_handle_off_name(directory, components[i])) {
      return {-1, {}};
    }
    const int next = open_directory_at(directory, components[i].c_str());
    if (directory != AT_FDCWD) {
      close_keeping_errno(directory);
    }
    if (next < 0) {
      return {-1, {}};
    }
    directory = next;
  }
  if (!move_handle_off_name(directory, components.back())) {
    return {-1, {}};
  }
  return {directory, components.back()};
}

void close_folder(int folder) {
  if (folder >= 0) {
    close_keeping_errno(folder);
  }
}

int open_any_length(const std::string& path, int flags) {
  const int descriptor = open_at(AT_FDCWD, path.c_str(), flags);
  if (descriptor >= 0 || errno != ENAMETOOLONG) {
    return descriptor;
  }
  const PathEnd end = open_folder_of_last_component(path);
  if (end.folder < 0 && end.folder != AT_FDCWD) {
    return -1;
  }
  const int opened = open_at(end.folder, end.name.c_str(), flags);
  close_folder(end.folder);
  return opened;
}

int open_folder_for_listing(const std::string& path) {
  return open_any_length(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace korvastel::platform
