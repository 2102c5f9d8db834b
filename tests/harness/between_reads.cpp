/*
 * Holds a file's reads through a fanotify permission queue and answers them on a thread of its
 * own. The constructor sets up the queue and a stop pipe before it starts that thread, which then
 * waits on both. Held reads are let go with an allow response, the second one only after the
 * action has returned. The destructor ends the thread through the pipe and joins it before closing
 * the queue, so the two never use the descriptor at once.
 */
#include "between_reads.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace korvastel::testing {

namespace {

std::string why_reads_cannot_be_held(int error, const char* call) {
  if (error == EPERM) {
    return "holding a file's reads takes the right to administer the system (CAP_SYS_ADMIN), "
           "which the tests do not have here";
  }
  return std::string("this system cannot hold a file's reads (") + call + ": " +
         std::strerror(error) + "), as an emulator may not";
}

// A queue that holds every read of the file at `path`, or the reason why there can be none.
std::pair<int, std::string> hold_reads_of(const std::string& path) {
  const int watch = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
  if (watch < 0) {
    return {-1, why_reads_cannot_be_held(errno, "fanotify_init")};
  }
  if (::fanotify_mark(watch, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, path.c_str()) != 0) {
    // close() may change errno, so the error of the mark is saved before it.
    const int error = errno;
    ::close(watch);
    return {-1, why_reads_cannot_be_held(error, "fanotify_mark")};
  }
  return {watch, ""};
}

}  // namespace

std::optional<std::string> BetweenReads::why_unavailable() {
  std::string path = (std::filesystem::temp_directory_path() / "korvastel-held-XXXXXX").string();
  const int file = ::mkstemp(path.data());
  if (file < 0) {
    return "no file to try holding reads of";
  }
  ::close(file);
  // Tries the same calls as the constructor on a temporary file, so the answer reflects what this
  // system really permits.
  const auto [watch, why] = hold_reads_of(path);
  ::unlink(path.c_str());
  if (watch < 0) {
    return why + ", so the case cannot be set up";
  }
  ::close(watch);
  return std::nullopt;
}

BetweenReads::BetweenReads(const std::string& path, std::function<void()> action)
    : action_(std::move(action)) {
  std::string why;
  std::tie(watch_, why) = hold_reads_of(path);
  if (watch_ < 0) {
    throw std::runtime_error(why);
  }
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    ::close(watch_);
    throw std::runtime_error("no pipe to stop the answering of held reads with");
  }
  // Started last, because the thread uses the queue, the pipe and the action from its first
  // moment.
  answering_ = std::thread([this] { answer_reads(); });
}

BetweenReads::~BetweenReads() {
  ::close(stop_pipe_[1]);  // the answering thread meets the pipe's end and stops
  answering_.join();
  ::close(stop_pipe_[0]);
  ::close(watch_);  // the kernel lets every read that is still held go
}

void BetweenReads::answer_reads() {
  int reads = 0;
  for (;;) {
    pollfd waits[2] = {{watch_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    // Nothing is ever written to the pipe: closing its other end raises POLLHUP, which poll()
    // reports though only POLLIN was asked for.
    if (waits[1].revents != 0) {
      return;
    }
    alignas(fanotify_event_metadata) char events[4096];
    ssize_t length = ::read(watch_, events, sizeof events);
    if (length < 0 && errno == EINTR) {
      continue;
    }
    if (length <= 0) {
      return;
    }
    for (auto* event = reinterpret_cast<fanotify_event_metadata*>(events);
         FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
      if ((event->mask & FAN_ACCESS_PERM) != 0) {
        // The count runs on across wake-ups, since one read of the queue may bring several events.
        // The second reader stays blocked until the response below is written, so the action must
        // not read the file itself: this thread would have to answer that read.
        if (++reads == 2) {
          reader_ = event->pid;
          action_();
          action_ran_ = true;
        }
        const fanotify_response allow{event->fd, FAN_ALLOW};
        if (::write(watch_, &allow, sizeof allow) != sizeof allow) {
          return;  // the read stays held until the queue closes, which then lets it go
        }
      }
      // The response names the held read by this descriptor, so it is closed only afterwards.
      if (event->fd >= 0) {
        ::close(event->fd);
      }
    }
  }
}

}  // namespace korvastel::testing
