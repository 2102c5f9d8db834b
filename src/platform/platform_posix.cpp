// The platform layer on Linux and other POSIX systems: the arguments, opening the input, and the
// standard streams.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

#include "platform/long_path_posix.h"
#include "platform/platform.h"

namespace korvastel::platform {

namespace {

// Linux moves at most this much in one read or write; larger requests are cut to it.
constexpr std::size_t MAX_REQUEST = std::size_t{1} << 30;

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// A descriptor that is not ready yet (the caller made it non-blocking) is waited for, not failed.
// Returns 0 once it may be ready, or the error number with which the wait failed.
int wait_until_ready(int descriptor, short events) {
  pollfd request{descriptor, events, 0};
  for (;;) {
    if (::poll(&request, 1, -1) >= 0) {
      return 0;
    }
    if (errno != EINTR) {
      return errno;
    }
  }
}

// A process may be started with any of descriptors 0, 1 and 2 closed. A descriptor of the tool's
// own that took one of those numbers would stand in for the missing stream: the report would be
// written into the input file, or the input read as standard input. So every descriptor the
// tool opens is moved above them, and a standard stream that was closed stays closed.
//
// A copy of a descriptor at the lowest free number above them, or -1 with errno set. Under a
// descriptor limit of 3 or less there is no such number and the system calls the request
// invalid: it is the limit's own failure, too many open files.
int copy_above_standard_streams(int descriptor) {
  const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, STANDARD_ERROR + 1);
  if (copy < 0 && errno == EINVAL) {
    errno = EMFILE;
  }
  return copy;
}

void close_keeping_errno(int descriptor) {
  const int saved_errno = errno;
  ::close(descriptor);
  errno = saved_errno;
}

// The tool only opens when a file is named, and then never reads standard input nor writes to
// descriptor 0: one that landed there and cannot move is read where it is. On 1 or 2 it would take
// the place of an output, so the open fails as the limit's own failure does.
int above_standard_streams(int descriptor) {
  if (descriptor < 0 || descriptor > STANDARD_ERROR) {
    return descriptor;
  }
  const int moved = copy_above_standard_streams(descriptor);
  if (moved < 0 && descriptor == STANDARD_INPUT) {
    return descriptor;
  }
  close_keeping_errno(descriptor);
  return moved;
}

int open_at(int directory, const char* name, int flags) {
  return above_standard_streams(::openat(directory, name, flags));
}

int open_directory_at(int directory, const char* name) {
#ifdef O_PATH
  constexpr int SEARCH_ONLY = O_PATH;  // a folder we may pass through but not list still opens
#else
  constexpr int SEARCH_ONLY = O_RDONLY;
#endif
  return open_at(directory, name, SEARCH_ONLY | O_DIRECTORY | O_CLOEXEC);
}

constexpr int INPUT_OPEN_FLAGS = O_RDONLY | O_CLOEXEC | O_NOCTTY;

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

// The folder that holds the last component of `path`, opened one component at a time, each
// relative to the folder before it, so that any path the file system can reach is reached; and
// that last component. The folder is AT_FDCWD for a path of one component, and -1 (errno set)
// when a folder on the way cannot be opened.
struct PathEnd {
  int folder = AT_FDCWD;
  std::string name;
};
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

// A path longer than the system takes in one call is opened one component at a time.
int open_long_path(const std::string& path) {
  const PathEnd end = open_folder_of_last_component(path);
  if (end.folder < 0 && end.folder != AT_FDCWD) {
    return -1;
  }
  const int descriptor = open_at(end.folder, end.name.c_str(), INPUT_OPEN_FLAGS);
  close_folder(end.folder);
  return descriptor;
}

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

// Whether the process has `descriptor` at all. A descriptor that is open but not for the
// transfer asked of it also fails with EBADF, and that is a failure to report, not a missing
// stream.
bool is_open(int descriptor) {
  return ::fcntl(descriptor, F_GETFL) != -1 || errno != EBADF;
}

// Runs one read or write, `transfer`, repeating it when the system interrupts it and waiting
// when the descriptor is not ready yet (the caller made it non-blocking). Returns the count, or
// the error number as a negative value.
template <typename Transfer>
ssize_t transfer_once(int descriptor, short events, Transfer transfer) {
  for (;;) {
    const ssize_t count = transfer();
    if (count >= 0) {
      return count;
    }
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // Retried without a wait, the transfer would meet the same EAGAIN forever: a wait that
      // fails fails the transfer.
      if (const int wait_error = wait_until_ready(descriptor, events); wait_error != 0) {
        return -wait_error;
      }
    } else if (error != EINTR) {
      return -error;
    }
  }
}

WriteOutcome write_once(int descriptor, std::span<const std::byte> bytes) {
  const ssize_t count = transfer_once(descriptor, POLLOUT, [&] {
    return ::write(descriptor, bytes.data(), std::min(bytes.size(), MAX_REQUEST));
  });
  if (count >= 0) {
    return {WriteOutcome::Status::written, static_cast<std::size_t>(count), 0};
  }
  const auto error = static_cast<ErrorCode>(-count);
  if (error == EBADF && !is_open(descriptor)) {
    return {WriteOutcome::Status::no_output, 0, error};
  }
  return {WriteOutcome::Status::failed, 0, error};
}

}  // namespace

void start_process() {
  // A write to a closed pipe or past the file-size limit should fail with an error we can
  // report, not end the process by signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<NativeString> arguments(int argc, char** argv) {
  std::vector<NativeString> list(argv, argv + std::max(argc, 0));
  if (list.empty()) {
    list.emplace_back("korvastel-hash");  // the program name is always there
  }
  return list;
}

InputSource InputSource::standard_input() {
  InputSource source(STANDARD_INPUT, false);
  int type = 0;
  socklen_t length = sizeof type;
  source.in_messages_ =
      ::getsockopt(STANDARD_INPUT, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type != SOCK_STREAM;
  return source;
}

std::variant<InputSource, ErrorCode> InputSource::open_file(const NativeString& path) {
  int descriptor = open_at(AT_FDCWD, path.c_str(), INPUT_OPEN_FLAGS);
  if (descriptor < 0 && errno == ENAMETOOLONG) {
    descriptor = open_long_path(path);
  }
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

int open_folder_for_listing(const std::string& path) {
  constexpr int LISTING_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const int descriptor = open_at(AT_FDCWD, path.c_str(), LISTING_FLAGS);
  if (descriptor >= 0 || errno != ENAMETOOLONG) {
    return descriptor;
  }
  const PathEnd end = open_folder_of_last_component(path);
  if (end.folder < 0 && end.folder != AT_FDCWD) {
    return -1;
  }
  const int folder = open_at(end.folder, end.name.c_str(), LISTING_FLAGS);
  close_folder(end.folder);
  return folder;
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

WriteOutcome write_standard_output(std::span<const std::byte> bytes) {
  return write_once(STANDARD_OUTPUT, bytes);
}

void write_standard_error(std::string_view text) {
  write_all(text_bytes(text),
            [](std::span<const std::byte> bytes) { return write_once(STANDARD_ERROR, bytes); });
}

void fail_fast(std::string_view message) {
  write_standard_error(message);
  // A handler that catches a library's abort() must not catch the tool's own end.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace korvastel::platform
