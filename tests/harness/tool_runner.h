// Runs the built tool as a user would, with standard input, output and error set up per case.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvastel::testing {

enum class StandardInput {
  empty_pipe,  // a pipe closed at once
  pipe,        // `input` written through a pipe
  // `input` through a pipe in non-blocking mode, in two halves, each written only once the tool
  // waits on the empty pipe (a machine where that cannot be seen: why_pipe_waits_cannot_be_seen)
  nonblocking_pipe,
  file,        // redirected from the file `input_path`
  write_only,  // descriptor 0 open, but for writing only
  closed,      // descriptor 0 closed
  // An AF_UNIX datagram socket: `input` goes in datagrams of `datagram_size` bytes (the last
  // may be shorter), then the socket is shut for reading, so the tool meets its end.
  datagram_socket,
  // The same through an AF_UNIX sequenced-packet socket, which keeps message boundaries too.
  seqpacket_socket,
};

enum class StandardOutput {
  captured,     // a file that the test reads afterwards
  read_only,    // descriptor 1 open, but for reading only
  closed,       // descriptor 1 closed
  full_device,  // /dev/full
  pipe_without_reader,
  // Standard error's own pipe: both streams go into one, in the order written, and the test gets
  // them in `standard_error` (standard error must be captured).
  shared_with_standard_error,
};

enum class StandardError {
  captured,  // a pipe that the test reads
  closed,    // descriptor 2 closed
  // A non-blocking pipe, full before the tool starts and emptied only once the tool waits for
  // room in it; the test gets what the tool wrote, without the filler.
  full_nonblocking_pipe,
};

struct Invocation {
  std::vector<std::string> arguments;  // after the program name
  StandardInput standard_input = StandardInput::empty_pipe;
  std::string input;
  std::string input_path;
  StandardOutput standard_output = StandardOutput::captured;
  std::optional<rlim_t> file_size_limit;
  std::optional<rlim_t> address_space_limit;
  bool as_unprivileged_user = false;  // drop from root to nobody before starting the tool
  std::string tool;                   // a copy of the tool to run instead of the built one
  // Added to the test's own environment, from which the tool's settings are first removed, so
  // that what the caller of the tests has set never reaches the tool.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string working_directory;
  StandardError standard_error = StandardError::captured;
  std::optional<rlim_t> descriptor_limit;
  // A FIFO that a helper child opens for writing and writes `input` into, as a program at the
  // other end would. The helper is ended with the run, whether or not the tool opened the FIFO.
  std::string fifo_to_feed;
  std::size_t datagram_size = 0;  // the message size of either socket
  bool native = false;            // `tool` is a program of this system: no launcher in front
  // The file a captured standard output goes to (and is read from), when not the harness's own.
  std::string output_file;
};

struct Outcome {
  std::optional<int> exit_status;              // set when the tool exited
  std::optional<int> signal;                   // set when a signal ended it
  std::optional<std::string> standard_output;  // set when it was captured
  std::string standard_error;                  // empty when not captured
};

// Runs the tool and waits for it to end. Every helper child started for the run is ended and
// reaped before this returns or throws. When the tool cannot be started at all (the working
// folder, a limit that does not take effect, the user or the program itself), throws
// std::runtime_error saying why, at once.
Outcome run_tool(const Invocation& invocation);

// Why the limits that `invocation` sets would not reach the tool on this system, or nothing when
// they would: a case that cannot be set up is skipped with this reason.
std::optional<std::string> why_limits_do_not_apply(const Invocation& invocation);

// The path of the built tool (on Windows, of the .exe that Wine runs).
std::string built_tool_path();
// The same for the collection program, korvastel-hash-list.
std::string built_list_tool_path();

// Whether the tool under test is the Windows program, run under Wine.
#ifdef KORVASTEL_HASH_WINDOWS
inline constexpr bool TOOL_IS_WINDOWS = true;
#else
inline constexpr bool TOOL_IS_WINDOWS = false;
#endif

// Whether the tool is a build for another processor, run under an emulator.
#ifdef KORVASTEL_EMULATED
inline constexpr bool TOOL_IS_EMULATED = true;
#else
inline constexpr bool TOOL_IS_EMULATED = false;
#endif

// Whether the tool is a Linux program linked statically (the .tar.gz's): it names no dynamic
// loader, so nothing can be preloaded into it and its trace has no symbols to name functions by.
// False for the Windows program and for a file that is not a Linux program.
bool tool_is_statically_linked();

// The environment that preloads `library` into the tool, so that it stands in for functions of
// the libraries the tool links.
std::vector<std::pair<std::string, std::string>> preloading(const char* library);

// Why nothing preloaded can reach the tool under test (the Windows program carries its
// libraries inside it, as a static Linux tool does; under an emulator a library to preload
// would reach the emulator itself first), or nothing when it can.
std::optional<std::string> why_nothing_can_be_preloaded();

// An absolute path as the tool's own system spells it: unchanged on Linux, on Windows the drive
// through which Wine shows the Linux root (Z:) and backslashes.
std::string tool_path(const std::string& path);

// The whole of the file at `path`; empty when it cannot be read.
std::string read_file(const std::string& path);

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::string& path() const { return path_; }
  // Writes `contents` to `name` in the folder and returns the full path.
  std::string write_file(const std::string& name, const std::string& contents) const;

private:
  std::string path_;
};

}  // namespace korvastel::testing
