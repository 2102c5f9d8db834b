#include "pipe_waits.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace korvastel::testing {

namespace {

// The architecture of this machine's kernel, which may differ from the one the tests were built
// for when they run under an emulator.
std::string kernel_architecture() {
  std::ifstream file("/proc/sys/kernel/arch");
  std::string architecture;
  file >> architecture;
  return architecture.empty() ? "unknown" : architecture;
}

// The numbers of the system calls that wait in poll(), as the kernel numbers them on
// `architecture`. They cannot come from <sys/syscall.h>: under an emulator that has the numbering
// of the processor emulated, not of the kernel whose files are read here.
std::vector<long> poll_calls_of(const std::string& architecture) {
  if (architecture == "x86_64") {
    return {7, 271};  // poll, ppoll
  }
  if (architecture == "aarch64") {
    return {73};  // ppoll; there is no poll
  }
  return {};
}

// The system call a thread is blocked in, and its arguments; nothing when it runs.
struct BlockedCall {
  long number = -1;
  std::array<unsigned long, 6> arguments{};
};

std::optional<BlockedCall> blocked_call(const std::filesystem::path& thread) {
  std::ifstream file(thread / "syscall");
  std::string line;
  if (!std::getline(file, line)) {
    return std::nullopt;
  }
  std::istringstream fields(line);
  BlockedCall call;
  if (!(fields >> call.number) || call.number < 0) {
    return std::nullopt;  // "running", or -1 when blocked outside a system call
  }
  for (unsigned long& argument : call.arguments) {
    fields >> std::hex >> argument;
  }
  return call;
}

bool is_same_file(const std::string& path, const struct stat& file) {
  struct stat other {};
  return ::stat(path.c_str(), &other) == 0 && other.st_dev == file.st_dev &&
         other.st_ino == file.st_ino;
}

// Whether a poll() with these arguments in `process` waits for `events` on `pipe`.
bool polls_for(pid_t process, const BlockedCall& call, const struct stat& pipe, short events) {
  const std::string process_folder = "/proc/" + std::to_string(process);
  constexpr unsigned long MOST_DESCRIPTORS = 64;
  std::vector<pollfd> requests(std::min(call.arguments[1], MOST_DESCRIPTORS));
  const int memory = ::open((process_folder + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (memory < 0) {
    return false;
  }
  const std::size_t size = requests.size() * sizeof(pollfd);
  const bool read_whole =
      ::pread(memory, requests.data(), size, static_cast<off_t>(call.arguments[0])) ==
      static_cast<ssize_t>(size);
  ::close(memory);
  if (!read_whole) {
    return false;
  }
  for (const pollfd& request : requests) {
    if ((request.events & events) != 0 && request.fd >= 0 &&
        is_same_file(process_folder + "/fd/" + std::to_string(request.fd), pipe)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool waits_on_pipe(pid_t process, int pipe_end, PipeWait wait) {
  struct stat pipe {};
  if (::fstat(pipe_end, &pipe) != 0) {
    return false;
  }
  int held = -1;
  if (wait == PipeWait::for_data && (::ioctl(pipe_end, FIONREAD, &held) != 0 || held != 0)) {
    return false;
  }
  const short events = wait == PipeWait::for_data ? POLLIN : POLLOUT;
  // Asked every millisecond while a case waits; the kernel does not change in between.
  static const std::vector<long> poll_calls = poll_calls_of(kernel_architecture());
  std::error_code error;
  for (const auto& thread :
       std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
    const std::optional<BlockedCall> call = blocked_call(thread.path());
    if (call && std::find(poll_calls.begin(), poll_calls.end(), call->number) != poll_calls.end() &&
        polls_for(process, *call, pipe, events)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> why_pipe_waits_cannot_be_seen() {
  if (const std::string architecture = kernel_architecture(); poll_calls_of(architecture).empty()) {
    return "the tests do not know the poll() system calls of this kernel (" + architecture +
           "), so they cannot see a program wait on a pipe, and the case cannot be set up here";
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return "no pipe to watch a process wait on";
  }
  const pid_t child = ::fork();
  if (child == 0) {
    pollfd request{ends[0], POLLIN, 0};
    ::poll(&request, 1, -1);
    ::_exit(0);
  }
  bool seen = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (child > 0 && !seen && std::chrono::steady_clock::now() < deadline) {
    seen = waits_on_pipe(child, ends[1], PipeWait::for_data);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ::close(ends[0]);
  ::close(ends[1]);
  if (seen) {
    return std::nullopt;
  }
  return std::string(
      "a process that waits in poll() on an empty pipe does not show so in /proc "
      "(its threads' syscall files and its memory) to the tests here, so the case "
      "cannot be set up");
}

}  // namespace korvastel::testing
