// Opening and reading the input on Linux and other POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/descriptor_transfer_posix.h"
#include "platform/descriptors_posix.h"
#include "platform/input_source.h"
#include "platform/long_path_posix.h"

namespace korvastel::platform {

namespace {

constexpr int INPUT_OPEN_FLAGS = O_RDONLY | O_CLOEXEC | O_NOCTTY;

bool is_image_file(mode_t mode) {
  return S_ISREG(mode) || S_ISBLK(mode);
}

// What a name that is neither a file nor a folder is, in the words of a report.
std::string_view kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  return "neither a file nor a folder";
}

// One message from a socket that keeps message boundaries. A plain read would drop the part of a
// message that does not fit the buffer without a word; the system flags such a cut, and it
// fails the read.
ssize_t receive_message(int descriptor, std::span<std::byte> buffer) {
  iovec room{buffer.data(), std::min(buffer.size(), MAX_REQUEST)};
  msghdr message{};
  message.msg_iov = &room;
  message.msg_iovlen = 1;
  const ssize_t count = ::recvmsg(descriptor, &message, 0);
  if (count >= 0 && (message.msg_flags & MSG_TRUNC) != 0) {
    errno = EMSGSIZE;
    return -1;
  }
  return count;
}

}  // namespace

InputSource InputSource::standard_input() {
  InputSource source(STANDARD_INPUT, false);
  int type = 0;
  socklen_t length = sizeof type;
  source.in_messages_ =
      ::getsockopt(STANDARD_INPUT, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type != SOCK_STREAM;
  return source;
}

std::variant<InputSource, ErrorCode> InputSource::open_file(const NativeString& path) {
  const int descriptor = open_any_length(path, INPUT_OPEN_FLAGS);
  if (descriptor < 0) {
    return errno;
  }
  // Linux opens a folder for reading and fails only at the first read; it is refused here, at
  // the open, as a system that refuses to open it would.
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return EISDIR;
  }
  // Only advice: a file system that cannot use it reads the same bytes.
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  return InputSource(descriptor, true);
}

std::variant<InputSource, InputSource::NotOpened> InputSource::open_image(
    const NativeString& path) {
  using Reason = NotOpened::Reason;
  // Looked at through the path whole, or when that is too long for one call, through the
  // folder of its last component, opened one step at a time.
  PathEnd end{AT_FDCWD, path};
  struct stat status {};
  int looked = ::fstatat(AT_FDCWD, path.c_str(), &status, 0);
  if (looked != 0 && errno == ENAMETOOLONG) {
    end = open_folder_of_last_component(path);
    if (end.folder < 0 && end.folder != AT_FDCWD) {
      const int error = errno;
      return NotOpened{error == ENOENT || error == ENOTDIR ? Reason::missing : Reason::failed,
                       error};
    }
    looked = ::fstatat(end.folder, end.name.c_str(), &status, 0);
  }
  if (looked != 0) {
    const int error = errno;
    // A symbolic link whose target is gone is a name that exists, which cannot be opened.
    struct stat link {};
    const bool missing = (error == ENOENT || error == ENOTDIR) &&
                         ::fstatat(end.folder, end.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0;
    close_folder(end.folder);
    return NotOpened{missing ? Reason::missing : Reason::failed, error};
  }
  if (S_ISDIR(status.st_mode)) {
    close_folder(end.folder);
    return NotOpened{Reason::failed, EISDIR};
  }
  if (!is_image_file(status.st_mode)) {
    close_folder(end.folder);
    return NotOpened{Reason::not_a_file, 0, kind_of(status.st_mode)};
  }
  // Non-blocking, so that a FIFO put in the file's place since it was looked at cannot hold the
  // open; it is then refused below, unread.
  const int descriptor = open_at(end.folder, end.name.c_str(), INPUT_OPEN_FLAGS | O_NONBLOCK);
  const int open_error = errno;
  close_folder(end.folder);
  if (descriptor < 0) {
    return NotOpened{Reason::failed, open_error};
  }
  if (::fstat(descriptor, &status) != 0 || !is_image_file(status.st_mode)) {
    ::close(descriptor);
    return S_ISDIR(status.st_mode) ? NotOpened{Reason::failed, EISDIR}
                                   : NotOpened{Reason::not_a_file, 0, kind_of(status.st_mode)};
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  return InputSource(descriptor, true);
}

InputSource::InputSource(InputSource&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      owned_(std::exchange(other.owned_, false)),
      in_messages_(other.in_messages_) {}

InputSource::~InputSource() {
  if (owned_ && handle_ >= 0) {
    ::close(static_cast<int>(handle_));
  }
}

void InputSource::fit_pipe_to(std::size_t read_size) {
#if defined(F_SETPIPE_SZ)
  if (read_size > INT_MAX) {
    return;
  }
  // Only ever enlarged: the writer at the other end may rely on the room it has. Anything but a
  // pipe fails to say what it holds, and is left alone.
  const int held = ::fcntl(static_cast<int>(handle_), F_GETPIPE_SZ);
  if (held >= 0 && static_cast<std::size_t>(held) < read_size) {
    ::fcntl(static_cast<int>(handle_), F_SETPIPE_SZ, static_cast<int>(read_size));
  }
#else
  static_cast<void>(read_size);  // the system sizes its pipes itself
#endif
}

InputSource::ReadOutcome InputSource::read(std::span<std::byte> buffer) {
  const int descriptor = static_cast<int>(handle_);
  const ssize_t count = transfer_once(descriptor, POLLIN, [&] {
    return in_messages_ ? receive_message(descriptor, buffer)
                        : ::read(descriptor, buffer.data(), std::min(buffer.size(), MAX_REQUEST));
  });
  if (count >= 0) {
    return {static_cast<std::size_t>(count), 0};
  }
  const auto error = static_cast<ErrorCode>(-count);
  if (error == EBADF && !owned_ && !is_open(descriptor)) {
    return {0, 0};  // no standard input at all: an empty input
  }
  return {0, error};
}

}  // namespace korvastel::platform
