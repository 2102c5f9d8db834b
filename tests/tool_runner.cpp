#include "tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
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

extern char** environ;

namespace korvastel::testing {

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Everything the descriptor gives until its writers have all closed it.
std::string read_to_end(int descriptor) {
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

void write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      return;  // the tool stopped reading; its outcome tells the test what happened
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Says on the child's standard error why the tool never ran, so a test's diff shows it.
[[noreturn]] void fail_to_start(std::string_view why) {
  // The child ends either way: a part that cannot be written ends the message there.
  for (const std::string_view part :
       {std::string_view{"test harness: "}, why, std::string_view{"\n"}}) {
    if (::write(2, part.data(), part.size()) < 0) {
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

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void start_child(const Invocation& invocation, const std::vector<char*>& argv,
                              const std::vector<char*>& environment, int input_descriptor,
                              int output_descriptor, int error_descriptor,
                              std::optional<std::pair<uid_t, gid_t>> user) {
  if (!invocation.working_directory.empty() && ::chdir(invocation.working_directory.c_str()) != 0) {
    fail_to_start("could not enter the working folder");
  }
  if (input_descriptor >= 0) {
    ::dup2(input_descriptor, 0);
  } else {
    ::close(0);
  }
  if (output_descriptor >= 0) {
    ::dup2(output_descriptor, 1);
  } else {
    ::close(1);
  }
  ::dup2(error_descriptor, 2);
  if (const char* failure = limit_not_applied(invocation)) {
    fail_to_start(failure);
  }
  if (user &&
      (::setgroups(0, nullptr) != 0 || ::setgid(user->second) != 0 || ::setuid(user->first) != 0)) {
    fail_to_start("could not drop to the unprivileged user");
  }
  ::signal(SIGPIPE, SIG_DFL);  // the tool must set up its own signal handling
  if (TOOL_IS_WINDOWS) {
    // Windows has no such signal, and a Windows program cannot ignore it: a write beyond the
    // limit simply fails there, which is what ignoring it here gives Wine.
    ::signal(SIGXFSZ, SIG_IGN);
  }
  ::execve(argv[0], argv.data(), environment.data());
  fail_to_start("could not start the tool (execve failed)");
}

}  // namespace

Outcome run_tool(const Invocation& invocation) {
  ScratchFolder capture;
  const std::string output_path = capture.path() + "/stdout";
  // The tool may end before it reads what the test feeds it.
  ::signal(SIGPIPE, SIG_IGN);
  // Standard error goes through a pipe, out of reach of a file-size limit set for the tool.
  int error_ends[2];
  if (::pipe2(error_ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const int error_reader = error_ends[0];
  const int error_descriptor = error_ends[1];

  int output_descriptor = -1;
  int output_reader = -1;
  switch (invocation.standard_output) {
    case StandardOutput::captured:
      output_descriptor = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      break;
    case StandardOutput::read_only: output_descriptor = ::open("/dev/null", O_RDONLY); break;
    case StandardOutput::closed: break;
    case StandardOutput::full_device: output_descriptor = ::open("/dev/full", O_WRONLY); break;
    case StandardOutput::pipe_without_reader: {
      int ends[2];
      if (::pipe(ends) != 0) {
        throw std::runtime_error("pipe failed");
      }
      output_reader = ends[0];
      output_descriptor = ends[1];
      break;
    }
  }
  if (output_reader >= 0) {
    ::close(output_reader);
  }

  int input_descriptor = -1;
  int input_writer = -1;
  switch (invocation.standard_input) {
    case StandardInput::empty_pipe:
    case StandardInput::pipe:
    case StandardInput::nonblocking_pipe: {
      int ends[2];
      if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
      }
      input_descriptor = ends[0];
      input_writer = ends[1];
      if (invocation.standard_input == StandardInput::nonblocking_pipe) {
        ::fcntl(input_descriptor, F_SETFL, ::fcntl(input_descriptor, F_GETFL) | O_NONBLOCK);
        ::fcntl(input_writer, F_SETFL, ::fcntl(input_writer, F_GETFL) | O_NONBLOCK);
      }
      break;
    }
    case StandardInput::file:
      input_descriptor = ::open(invocation.input_path.c_str(), O_RDONLY | O_CLOEXEC);
      break;
    case StandardInput::write_only:
      input_descriptor = ::open((capture.path() + "/stdin").c_str(), O_WRONLY | O_CREAT, 0600);
      break;
    case StandardInput::closed: break;
  }

  std::optional<std::pair<uid_t, gid_t>> user;
  if (invocation.as_unprivileged_user && ::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
      throw std::runtime_error("no user 'nobody' to drop to");
    }
    user = std::make_pair(nobody->pw_uid, nobody->pw_gid);
  }

  // The program that runs the tool when this machine cannot (Wine, or an emulator), then the tool.
  std::vector<std::string> words{KORVASTEL_TOOL_LAUNCHER};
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

  const pid_t child = ::fork();
  if (child == 0) {
    start_child(invocation, argv, environment, input_descriptor, output_descriptor,
                error_descriptor, user);
  }
  for (const int descriptor : {input_descriptor, output_descriptor, error_descriptor}) {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
  }
  if (input_writer >= 0) {
    if (invocation.standard_input == StandardInput::nonblocking_pipe) {
      // The tool meets an empty non-blocking pipe first, then the data in two pieces.
      const std::string_view bytes = invocation.input;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      write_all(input_writer, bytes.substr(0, bytes.size() / 2));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      write_all(input_writer, bytes.substr(bytes.size() / 2));
    } else if (invocation.standard_input == StandardInput::pipe) {
      write_all(input_writer, invocation.input);
    }
    ::close(input_writer);
  }

  Outcome outcome;
  outcome.standard_error = read_to_end(error_reader);
  ::close(error_reader);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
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
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    if (const char* failure = limit_not_applied(invocation)) {
      // A report that did not get through whole would read as limits that apply.
      const std::size_t length = std::strlen(failure);
      if (::write(ends[1], failure, length) != static_cast<ssize_t>(length)) {
        ::_exit(1);
      }
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  const std::string failure = read_to_end(ends[0]);
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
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

std::string tool_path(const std::string& path) {
  if (!TOOL_IS_WINDOWS) {
    return path;
  }
  std::string windows_path = "Z:" + path;
  std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
  return windows_path;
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
