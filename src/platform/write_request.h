// A request to write bytes to a stream, what comes of it, and writing all of some bytes by one
// request after another: the same on every system, whichever stream the requests go to.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/error_text.h"

namespace korvastel::platform {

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

}  // namespace korvastel::platform
