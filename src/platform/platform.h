// The platform layer's main header: the process's start and arguments, the input, the standard
// streams and the system's words for its errors. Every operating-system call the tool makes lies
// in this layer, behind this header and the ones beside it (the trace of calls, the abort catch,
// the out-of-memory end), implemented by one file per system and concern (platform_posix.cpp,
// error_text_windows.cpp, console_windows.cpp and the like); nothing above the layer asks which
// system it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvastel::platform {

// An argument exactly as the system hands it over; a path stays in this form up to the open call.
#ifdef _WIN32
using NativeString = std::wstring;
#else
using NativeString = std::string;
#endif

// Called once by the entry point before anything else: sets the process up so that failed
// writes are reported rather than ending it by signal.
void start_process();

// The argument list, program name first (always present), from what the system passed to
// main(). Windows takes it from the process's UTF-16 command line instead, which keeps every
// path exactly as typed where main()'s went through the code page.
std::vector<NativeString> arguments(int argc, char** argv);

// The system's error number for the last failed call, as the error reports show it.
using ErrorCode = int;

// Text the system has for an error number; when it has none, `found` is false and `text` says why.
struct SystemMessage {
  std::string text;
  bool found = true;
};
SystemMessage system_message(ErrorCode code);

// Short category name, such as "not found" or "permission denied".
std::string_view error_category(ErrorCode code);

// A source of input bytes: standard input or an opened file.
class InputSource {
public:
  static InputSource standard_input();
  // Opens an existing file for reading, never creating it, and tells the system it will be read
  // from start to end; on failure returns the error number.
  static std::variant<InputSource, ErrorCode> open_file(const NativeString& path);

  // Why open_image opened nothing.
  struct NotOpened {
    enum class Reason {
      missing,     // the name does not exist (a link whose target is gone does: `failed`)
      failed,      // `error` says why, as open_file's would
      not_a_file,  // `kind` says what the name is instead ("a FIFO", "a socket", ...)
    };
    Reason reason = Reason::failed;
    ErrorCode error = 0;
    std::string_view kind = {};
  };
  // Opens an image named by a list or found in a folder, as open_file does, but only when it is a
  // regular file or a block device: what the name is is looked at first, so that a FIFO, a socket
  // or a character device is never opened (a program at its other end would see it, and the read
  // could wait for ever). Paths too long for one system call are looked at and opened like any.
  static std::variant<InputSource, NotOpened> open_image(const NativeString& path);

  InputSource(InputSource&& other) noexcept;
  InputSource& operator=(InputSource&&) = delete;
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;
  ~InputSource();  // closes what open_file opened; standard input stays open

  struct ReadOutcome {
    std::size_t count = 0;  // 0 with error == 0 means the input has ended
    ErrorCode error = 0;
    // Set instead of `error` when the bytes arrived but are not valid text where text is due
    // (console input on Windows): what is wrong with them, in the words of the failure's report.
    std::string_view invalid_data_description = {};
  };
  // Reads up to buffer.size() bytes. Interruptions and not-yet-ready descriptors are waited out
  // here; a source the system calls invalid (no standard input) reads as ended.
  ReadOutcome read(std::span<std::byte> buffer);

private:
  explicit InputSource(std::intptr_t handle, bool owned) : handle_(handle), owned_(owned) {}
  std::intptr_t handle_;
  bool owned_;
  // The source hands its bytes over in messages (a datagram socket): a read takes one whole
  // message or fails, since the rest of a message that did not fit would be lost.
  bool in_messages_ = false;
};

// Result of one request to write to a standard stream.
struct WriteOutcome {
  enum class Status {
    written,    // `count` bytes were taken (possibly fewer than asked)
    no_output,  // the process has no standard output: the bytes are to be dropped
    failed,     // `error` says why
  };
  Status status = Status::written;
  std::size_t count = 0;
  ErrorCode error = 0;
};
// One write request: how many of `bytes` the system took, or why it took none.
using WriteRequest = WriteOutcome (*)(std::span<const std::byte> bytes);

// One write request to the current standard output; interruptions are repeated inside.
WriteOutcome write_standard_output(std::span<const std::byte> bytes);

// Makes one write request after another, through `write_request`, until the system has taken all
// of `bytes` or a request ends it: no output, a failure, or nothing taken. Returns how many bytes
// were taken and, unless that is all of them, the outcome of the request that ended it.
struct WriteAllOutcome {
  std::size_t taken = 0;
  WriteOutcome end;
};
inline WriteAllOutcome write_all(std::span<const std::byte> bytes, WriteRequest write_request) {
  WriteAllOutcome outcome;
  while (outcome.taken < bytes.size()) {
    outcome.end = write_request(bytes.subspan(outcome.taken));
    if (outcome.end.status != WriteOutcome::Status::written || outcome.end.count == 0) {
      break;
    }
    outcome.taken += outcome.end.count;
  }
  return outcome;
}

// The bytes of `text`, as the write calls take them.
inline std::span<const std::byte> text_bytes(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

// Writes to standard error without buffering; failures are ignored (there is nowhere to report).
// Allocates nothing, so that it can report that the heap has run out.
void write_standard_error(std::string_view text);

// Ends the process at once, without unwinding, after writing `message` to standard error.
[[noreturn]] void fail_fast(std::string_view message);

}  // namespace korvastel::platform
