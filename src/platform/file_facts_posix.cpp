/*
 * Answers questions about a path with stat(), which follows links, and makes a relative path
 * absolute by putting the current folder's text before it. A failed lookup means "not a stream" or
 * no value, and the reason is not passed on.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_facts.h"

namespace korvastel::platform {

bool names_a_stream(const NativeString& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 &&
         (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISSOCK(status.st_mode));
}

std::optional<std::uint64_t> file_size(const NativeString& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || status.st_size < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<NativeString> absolute_path(const NativeString& path) {
  if (path.starts_with('/')) {
    return path;
  }
  std::vector<char> room(4096);
  // ERANGE means the folder's path and its terminator do not fit, so the room doubles, from 4096
  // to 8192 and on; another error ends the attempt.
  while (::getcwd(room.data(), room.size()) == nullptr) {
    if (errno != ERANGE) {
      return std::nullopt;
    }
    room.resize(room.size() * 2);
  }
  NativeString folder(room.data());
  // Only the root folder already ends in a separator: there "a" becomes "/a", not "//a".
  if (!folder.ends_with('/')) {
    folder += '/';
  }
  return folder + path;
}

}  // namespace korvastel::platform
