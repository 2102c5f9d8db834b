// The input the tool reads: standard input, a file named on the command line, or an image a list
// names or a folder holds. One file per system implements it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "platform/error_text.h"
#include "platform/native_string.h"

namespace korvastel::platform {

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

  // Whether each read takes one whole message (see `in_messages_`), so that the buffer must hold
  // the longest message the caller takes.
  bool takes_whole_messages() const { return in_messages_; }
  // When the source is a pipe that holds less than `read_size` bytes, asks the system to let it
  // hold that much, so that a read can take a whole buffer at once. Only advice: a pipe the system
  // leaves as it was reads the same bytes, in smaller pieces.
  void fit_pipe_to(std::size_t read_size);

private:
  explicit InputSource(std::intptr_t handle, bool owned) : handle_(handle), owned_(owned) {}
  std::intptr_t handle_;
  bool owned_;
  // The source hands its bytes over in messages (a datagram socket; on Windows, where the
  // program cannot tell a stream socket from one of messages, any socket): a read takes one whole
  // message or fails, since the rest of a message that did not fit would be lost.
  bool in_messages_ = false;
};

}  // namespace korvastel::platform
