#include "tool_runner.h"

#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "pipe_waits.h"
#include "write_whole.h"

extern char** environ;

namespace korvastel::testing {

namespace {

// Everything the descriptor gives until its writers have all closed it.
std::string read_until_writers_close(int descriptor) {
  std::string bytes;
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return bytes;
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(count));
  }
}

// A descriptor of the harness's own, closed when it goes out of scope, so that a case that
// throws part-way leaves nothing open behind it.
class Descriptor {
public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }

  int get() const { return descriptor_; }
  void close() {
    if (descriptor_ >= 0) {
      ::close(std::exchange(descriptor_, -1));
    }
  }

private:
  int descriptor_ = -1;
};

struct DescriptorPair {
  Descriptor read_end;
  Descriptor write_end;
};

DescriptorPair make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("test harness: pipe failed");
  }
  return {Descriptor(ends[0]), Descriptor(ends[1])};
}

Descriptor open_or_throw(const std::string& path, int flags) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    throw std::runtime_error("test harness: could not open " + path);
  }
  return Descriptor(descriptor);
}

// Every child started for one run: the tool and the helpers that feed it. Whatever the tool did,
// or if it never started, each is ended and reaped when the run is over, so that no helper
// waits for ever on a tool that never came (a FIFO's writer blocks in open() until a reader
// comes).
class Children {
public:
  Children() = default;
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;
  ~Children() {
    for (const pid_t child : running_) {
      ::kill(child, SIGKILL);
      reap(child);
    }
  }

  // Forks a child that runs `body`, which ends the child itself.
  template <typename Body>
  pid_t start(const Body& body) {
    const pid_t child = ::fork();
    if (child < 0) {
      throw std::runtime_error("test harness: fork failed");
    }
    if (child == 0) {
      body();
      ::_exit(127);
    }
    running_.push_back(child);
    return child;
  }

  // Waits for `child` to end of itself and returns its wait status.
  int wait_for(pid_t child) {
    const int status = reap(child);
    running_.erase(std::remove(running_.begin(), running_.end(), child), running_.end());
    return status;
  }

private:
  static int reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  std::vector<pid_t> running_;
};

// Tells the harness through `report` why the tool never ran, then ends the child. Only
// async-signal-safe calls: another thread of the test may hold a lock at the fork.
[[noreturn]] void fail_to_start(int report, std::string_view why) {
  const int error = errno;
  std::array<char, 16> digits{};
  std::size_t first = digits.size();
  for (int rest = error; first == digits.size() || rest > 0; rest /= 10) {
    digits[--first] = static_cast<char>('0' + rest % 10);
  }
  // The child ends either way: a part that cannot be written ends the report there.
  for (const std::string_view part :
       {why, std::string_view{" (error "},
        std::string_view{digits.data() + first, digits.size() - first}, std::string_view{")"}}) {
    if (::write(report, part.data(), part.size()) < 0) {
      break;
    }
  }
  ::_exit(127);
}

// Sets the limits that `invocation` asks for, and no core file, on this process (and so on the
// program it starts), then reads each back: a case run without its limit would pass without
// testing anything, and an emulator may accept a limit that it does not apply (qemu-user does so
// for the address space). Returns the first that did not take effect, or null. Async-signal-safe.
const char* limit_not_applied(const Invocation& invocation) {
  struct Limit {
    decltype(RLIMIT_AS) resource;
    std::optional<rlim_t> value;
    const char* failure;
  };
  const Limit limits[] = {
      {RLIMIT_CORE, 0, "the core-file size limit did not take effect"},
      {RLIMIT_FSIZE, invocation.file_size_limit, "the file-size limit did not take effect"},
      {RLIMIT_AS, invocation.address_space_limit, "the address-space limit did not take effect"},
      {RLIMIT_NOFILE, invocation.descriptor_limit, "the descriptor limit did not take effect"},
  };
  for (const Limit& limit : limits) {
    if (!limit.value) {
      continue;
    }
    const rlimit wanted{*limit.value, *limit.value};
    rlimit applied{};
    if (::setrlimit(limit.resource, &wanted) != 0 || ::getrlimit(limit.resource, &applied) != 0 ||
        applied.rlim_cur != wanted.rlim_cur || applied.rlim_max != wanted.rlim_max) {
      return limit.failure;
    }
  }
  return nullptr;
}

// Puts `descriptor` at `standard`, or closes `standard` when there is none to put there.
void place_standard_stream(int descriptor, int standard) {
  if (descriptor >= 0) {
    ::dup2(descriptor, standard);
  } else {
    ::close(standard);
  }
}

struct ChildSetup {
  int input = -1;
  int output = -1;
  int error = -1;
  int start_report = -1;  // written to only when the tool cannot be started
  std::optional<std::pair<uid_t, gid_t>> user;
};

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void start_tool(const Invocation& invocation, const std::vector<char*>& argv,
                             const std::vector<char*>& environment, const ChildSetup& setup) {
  if (!invocation.working_directory.empty() && ::chdir(invocation.working_directory.c_str()) != 0) {
    fail_to_start(setup.start_report, "could not enter the working folder");
  }
  place_standard_stream(setup.input, 0);
  place_standard_stream(setup.output, 1);
  place_standard_stream(setup.error, 2);
  // The tool gets the three standard streams and nothing else of the test's, whatever the test
  // holds open; the start report closes at the exec, which tells the harness that it happened.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (const char* failure = limit_not_applied(invocation)) {
    fail_to_start(setup.start_report, failure);
  }
  if (setup.user && (::setgroups(0, nullptr) != 0 || ::setgid(setup.user->second) != 0 ||
                     ::setuid(setup.user->first) != 0)) {
    fail_to_start(setup.start_report, "could not drop to the unprivileged user");
  }
  ::signal(SIGPIPE, SIG_DFL);  // the tool must set up its own signal handling
  if (TOOL_IS_WINDOWS) {
    // Windows has no such signal, and a Windows program cannot ignore it: a write beyond the
    // limit simply fails there, which is what ignoring it here gives Wine.
    ::signal(SIGXFSZ, SIG_IGN);
  }
  ::execve(argv[0], argv.data(), environment.data());
  fail_to_start(setup.start_report, "could not start the tool (execve failed)");
}

// Writes `bytes` into the FIFO at `path` as a separate program would; runs in a helper child.
[[noreturn]] void feed_fifo(const std::string& path, std::string_view bytes) {
  // Holding none of the harness's pipes, so that the harness meets their ends when the tool's.
  ::close_range(3, ~0U, 0);
  const int descriptor = ::open(path.c_str(), O_WRONLY);
  if (descriptor < 0) {
    ::_exit(1);
  }
  write_whole(descriptor, bytes);
  ::_exit(0);
}

// Queues `bytes` in messages (datagrams or packets) of at most `size` bytes, then shuts `reader`
// for reading: a datagram socket has no end of its own when its peer closes. All is queued before
// the tool starts, so a tool that stops reading early cannot leave the harness waiting to send.
void queue_datagrams(int writer, int reader, std::string_view bytes, std::size_t size) {
  const int buffer = 1 << 20;  // the system caps it; room for a few datagrams over 256 KiB
  ::setsockopt(writer, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  while (!bytes.empty()) {
    const std::string_view datagram = bytes.substr(0, size);
    if (::send(writer, datagram.data(), datagram.size(), MSG_DONTWAIT) !=
        static_cast<ssize_t>(datagram.size())) {
      throw std::runtime_error("test harness: the datagrams do not fit the socket's buffer");
    }
    bytes.remove_prefix(datagram.size());
  }
  ::shutdown(reader, SHUT_RD);
}

// Waits until `tool` waits on the pipe that `pipe_end` is an end of, and says so, or until it ends
// without, and says that. A tool that does neither is a fault that would otherwise hang the case.
bool await_wait_on_pipe(pid_t tool, int pipe_end, PipeWait wait) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    if (waits_on_pipe(tool, pipe_end, wait)) {
      return true;
    }
    siginfo_t ended{};
    if (::waitid(P_PID, static_cast<id_t>(tool), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == tool) {
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error(
          "test harness: the tool neither waited on the pipe nor ended within a minute");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Makes the pipe that `write_end` writes to non-blocking, one page large and full, and returns
// what it was filled with.
std::string fill_nonblocking(int write_end) {
  ::fcntl(write_end, F_SETPIPE_SZ, 4096);
  ::fcntl(write_end, F_SETFL, O_NONBLOCK);
  std::string filler;
  const std::string line = "(filler)\n";
  for (;;) {
    const ssize_t written = ::write(write_end, line.data(), line.size());
    if (written <= 0) {
      return filler;  // EAGAIN: full
    }
    filler.append(line, 0, static_cast<std::size_t>(written));
  }
}

}  // namespace

Outcome run_tool(const Invocation& invocation) {
  ScratchFolder capture;
  const std::string output_path =
      invocation.output_file.empty() ? capture.path() + "/stdout" : invocation.output_file;
  // The tool may end before it reads what the test feeds it.
  ::signal(SIGPIPE, SIG_IGN);

  // Standard error goes through a pipe, out of reach of a file-size limit set for the tool.
  DescriptorPair error_pipe;
  if (invocation.standard_error != StandardError::closed) {
    error_pipe = make_pipe();
  }
  std::string error_filler;
  if (invocation.standard_error == StandardError::full_nonblocking_pipe) {
    error_filler = fill_nonblocking(error_pipe.write_end.get());
  }

  Descriptor output;
  switch (invocation.standard_output) {
    case StandardOutput::captured:
      output = open_or_throw(output_path, O_WRONLY | O_CREAT | O_TRUNC);
      break;
    case StandardOutput::read_only: output = open_or_throw("/dev/null", O_RDONLY); break;
    case StandardOutput::closed: break;
    case StandardOutput::full_device: output = open_or_throw("/dev/full", O_WRONLY); break;
    case StandardOutput::pipe_without_reader: output = make_pipe().write_end; break;
    case StandardOutput::shared_with_standard_error:
      if (invocation.standard_error != StandardError::captured) {
        throw std::runtime_error("test harness: standard output can share only a captured error");
      }
      break;
  }

  Descriptor input;
  Descriptor input_writer;
  switch (invocation.standard_input) {
    case StandardInput::empty_pipe:
    case StandardInput::pipe:
    case StandardInput::nonblocking_pipe: {
      DescriptorPair pipe = make_pipe();
      if (invocation.standard_input == StandardInput::nonblocking_pipe) {
        for (const Descriptor* end : {&pipe.read_end, &pipe.write_end}) {
          ::fcntl(end->get(), F_SETFL, ::fcntl(end->get(), F_GETFL) | O_NONBLOCK);
        }
      }
      input = std::move(pipe.read_end);
      input_writer = std::move(pipe.write_end);
      break;
    }
    case StandardInput::file: input = open_or_throw(invocation.input_path, O_RDONLY); break;
    case StandardInput::write_only:
      input = open_or_throw(capture.path() + "/stdin", O_WRONLY | O_CREAT);
      break;
    case StandardInput::closed: break;
    case StandardInput::datagram_socket:
    case StandardInput::seqpacket_socket: {
      const int type =
          invocation.standard_input == StandardInput::datagram_socket ? SOCK_DGRAM : SOCK_SEQPACKET;
      int ends[2];
      if (::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::runtime_error("test harness: socketpair failed");
      }
      input = Descriptor(ends[0]);
      const Descriptor writer(ends[1]);
      queue_datagrams(writer.get(), input.get(), invocation.input, invocation.datagram_size);
      break;
    }
  }

  const bool shared_output =
      invocation.standard_output == StandardOutput::shared_with_standard_error;
  ChildSetup setup{input.get(), shared_output ? error_pipe.write_end.get() : output.get(),
                   error_pipe.write_end.get(), -1, std::nullopt};
  if (invocation.as_unprivileged_user && ::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
      throw std::runtime_error("no user 'nobody' to drop to");
    }
    setup.user = std::make_pair(nobody->pw_uid, nobody->pw_gid);
  }

  // The program that runs the tool when this machine cannot (Wine, or an emulator), then the tool.
  std::vector<std::string> words{KORVASTEL_TOOL_LAUNCHER};
  if (invocation.native) {
    words.clear();
  }
  words.push_back(invocation.tool.empty() ? built_tool_path() : invocation.tool);
  words.insert(words.end(), invocation.arguments.begin(), invocation.arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (!std::string_view(*variable).starts_with("KORVASTEL_HASH_")) {
      variables.emplace_back(*variable);
    }
  }
#ifdef KORVASTEL_HASH_WINDOWS
  // The prefix that the test fixture set up; UTF-8 so that Wine turns arguments and file names
  // into UTF-16 the same way whatever the machine's locale.
  variables.insert(variables.end(),
                   {"WINEPREFIX=" KORVASTEL_WINE_PREFIX, "WINEDEBUG=-all", "LC_ALL=C.UTF-8"});
#endif
  for (const auto& [name, value] : invocation.environment) {
    variables.push_back(name);
    variables.back() += "=";
    variables.back() += value;
  }
  std::vector<char*> environment;
  environment.reserve(variables.size() + 1);
  for (std::string& variable : variables) {
    environment.push_back(variable.data());
  }
  environment.push_back(nullptr);

  Children children;
  DescriptorPair start_report = make_pipe();
  setup.start_report = start_report.write_end.get();
  const pid_t tool = children.start([&] { start_tool(invocation, argv, environment, setup); });
  start_report.write_end.close();
  const std::string why_not_started = read_until_writers_close(start_report.read_end.get());
  if (!why_not_started.empty()) {
    throw std::runtime_error("test harness: the tool did not start: " + why_not_started);
  }
  if (!invocation.fifo_to_feed.empty()) {
    children.start([&] { feed_fifo(invocation.fifo_to_feed, invocation.input); });
  }
  output.close();
  error_pipe.write_end.close();
  input.close();  // the tool holds its own end now

  const std::string_view bytes = invocation.input;
  switch (invocation.standard_input) {
    case StandardInput::nonblocking_pipe:
      // Each half goes in only once the tool waits on the empty pipe, so that it has met the pipe
      // empty before the first half and again before the second.
      for (const std::string_view half :
           {bytes.substr(0, bytes.size() / 2), bytes.substr(bytes.size() / 2)}) {
        if (!await_wait_on_pipe(tool, input_writer.get(), PipeWait::for_data)) {
          break;  // the tool ended without waiting; its outcome shows how
        }
        write_whole(input_writer.get(), half);
      }
      break;
    case StandardInput::pipe: write_whole(input_writer.get(), bytes); break;
    default: break;
  }
  input_writer.close();

  if (invocation.standard_error == StandardError::full_nonblocking_pipe) {
    // Emptied only once the tool waits for room, or has ended without: its outcome shows which.
    await_wait_on_pipe(tool, error_pipe.read_end.get(), PipeWait::for_room);
  }
  Outcome outcome;
  if (error_pipe.read_end.get() >= 0) {
    outcome.standard_error = read_until_writers_close(error_pipe.read_end.get());
  }
  if (!error_filler.empty()) {
    if (!outcome.standard_error.starts_with(error_filler)) {
      throw std::runtime_error(
          "test harness: the filler of standard error did not come back whole");
    }
    outcome.standard_error.erase(0, error_filler.size());
  }
  const int status = children.wait_for(tool);
  if (WIFEXITED(status)) {
    outcome.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  if (invocation.standard_output == StandardOutput::captured) {
    outcome.standard_output = read_file(output_path);
  }
  return outcome;
}

std::optional<std::string> why_limits_do_not_apply(const Invocation& invocation) {
  DescriptorPair report = make_pipe();
  Children children;
  const pid_t child = children.start([&] {
    if (const char* failure = limit_not_applied(invocation)) {
      // A report that did not get through whole would read as limits that apply.
      const std::size_t length = std::strlen(failure);
      if (::write(report.write_end.get(), failure, length) != static_cast<ssize_t>(length)) {
        ::_exit(1);
      }
    }
    ::_exit(0);
  });
  report.write_end.close();
  const std::string failure = read_until_writers_close(report.read_end.get());
  const int status = children.wait_for(child);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the check of the limits could not report its finding");
  }
  if (failure.empty()) {
    return std::nullopt;
  }
  return failure +
         " (an emulator may accept a limit that it does not apply to the program it "
         "runs), so the case cannot be set up here";
}

std::string built_tool_path() {
  return KORVASTEL_HASH_EXE;
}

std::string built_list_tool_path() {
  return KORVASTEL_HASH_LIST_EXE;
}

namespace {

// Whether the program headers of the ELF file `image` (of one class, 32- or 64-bit) name a
// dynamic loader (PT_INTERP); nothing when they cannot be read.
template <typename Header, typename ProgramHeader>
std::optional<bool> names_a_loader(const std::string& image) {
  Header header{};
  if (image.size() < sizeof header) {
    return std::nullopt;
  }
  std::memcpy(&header, image.data(), sizeof header);
  if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phoff > image.size() ||
      (image.size() - header.e_phoff) / sizeof(ProgramHeader) < header.e_phnum) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    ProgramHeader program_header{};
    std::memcpy(&program_header, image.data() + header.e_phoff + i * sizeof program_header,
                sizeof program_header);
    if (program_header.p_type == PT_INTERP) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool tool_is_statically_linked() {
  if (TOOL_IS_WINDOWS) {
    return false;
  }
  static const bool is_static = [] {
    const std::string image = read_file(built_tool_path());
    if (image.size() <= EI_CLASS || image.compare(0, SELFMAG, ELFMAG) != 0) {
      return false;
    }
    const std::optional<bool> loader = image[EI_CLASS] == ELFCLASS64
                                           ? names_a_loader<Elf64_Ehdr, Elf64_Phdr>(image)
                                           : names_a_loader<Elf32_Ehdr, Elf32_Phdr>(image);
    return loader.has_value() && !*loader;
  }();
  return is_static;
}

std::vector<std::pair<std::string, std::string>> preloading(const char* library) {
  std::vector<std::pair<std::string, std::string>> environment{{"LD_PRELOAD", library}};
#ifdef KORVASTEL_SANITIZED
  // AddressSanitizer insists on coming first among the libraries, before anything preloaded.
  environment.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0");
#endif
  return environment;
}

std::optional<std::string> why_nothing_can_be_preloaded() {
  if (TOOL_IS_WINDOWS) {
    return "the Windows program carries its libraries inside it, where nothing can stand in for "
           "their functions";
  }
  if (TOOL_IS_EMULATED) {
    return "a library to preload would reach the emulator itself first";
  }
  if (tool_is_statically_linked()) {
    return "the tool is linked statically: no dynamic loader starts it, so nothing preloaded "
           "can stand in for its libraries' functions";
  }
  return std::nullopt;
}

std::string tool_path(const std::string& path) {
  if (!TOOL_IS_WINDOWS) {
    return path;
  }
  std::string windows_path = "Z:" + path;
  std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
  return windows_path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvastel-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::write_file(const std::string& name, const std::string& contents) const {
  std::string path = path_ + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return path;
}

}  // namespace korvastel::testing
