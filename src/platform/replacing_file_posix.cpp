/*
 * Writes new content to a temporary file in the target's folder, then syncs, closes and renames it
 * over the target. Writes must come before replace_target, which gives up the descriptor. Until
 * the rename succeeds, the destructor deletes the temporary file.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/replacing_file.h"

namespace korvastel::platform {

std::variant<ReplacingFile, ErrorCode> ReplacingFile::create_beside(const NativeString& target) {
  // A dot in front keeps the file out of folder listings and out of make's own patterns.
  const std::size_t name_start = target.rfind('/') + 1;  // 0 when there is no folder
  // For `out/a.d` this gives `out/.a.d.new-`; process id 41 on its first attempt then opens
  // `out/.a.d.new-41-0`.
  const NativeString lead =
      target.substr(0, name_start) + "." + target.substr(name_start) + ".new-";
  for (unsigned attempt = 0;; ++attempt) {
    const NativeString path = lead + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    // O_EXCL: never a file or link that is there already.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      return ReplacingFile(descriptor, path, target);
    }
    // Only a taken name is worth another try; attempts 0 to 100 allow 101 names.
    if (errno != EEXIST || attempt == 100) {
      return errno;
    }
  }
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : handle_(other.handle_),
      path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      replaced_(other.replaced_) {
  // Keeps the moved-from object from closing the descriptor this one now owns.
  other.handle_ = -1;
}

ReplacingFile::~ReplacingFile() {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
  }
  if (!replaced_ && !path_.empty()) {
    ::unlink(path_.c_str());
  }
}

ErrorCode ReplacingFile::write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(static_cast<int>(handle_), text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

ErrorCode ReplacingFile::replace_target() {
  const int descriptor = static_cast<int>(handle_);
  // Given up before any step can fail, so the destructor cannot close the descriptor a second
  // time.
  handle_ = -1;
  if (::fsync(descriptor) != 0) {
    // Saved first, as close may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    return error;
  }
  if (::close(descriptor) != 0) {
    return errno;
  }
  if (::rename(path_.c_str(), target_.c_str()) != 0) {
    return errno;
  }
  replaced_ = true;
  return 0;
}

}  // namespace korvastel::platform
