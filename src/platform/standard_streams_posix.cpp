// The standard output and standard error on Linux and other POSIX systems: descriptors 1 and 2.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/descriptor_transfer_posix.h"
#include "platform/descriptors_posix.h"
#include "platform/standard_streams.h"

namespace korvastel::platform {

namespace {

WriteOutcome write_once(int descriptor, std::span<const std::byte> bytes) {
  const ssize_t count = transfer_once(descriptor, POLLOUT, [&] {
    // A longer span is cut to MAX_REQUEST; the short count makes write_all ask again for the rest.
    return ::write(descriptor, bytes.data(), std::min(bytes.size(), MAX_REQUEST));
  });
  if (count >= 0) {
    return {WriteOutcome::Status::written, static_cast<std::size_t>(count), 0};
  }
  // A failure arrives as a negated errno, so -EPIPE becomes EPIPE here.
  const auto error = static_cast<ErrorCode>(-count);
  // write also gives EBADF for a descriptor open only for reading; that one is a failure, and only
  // a closed one means no output.
  if (error == EBADF && !is_open(descriptor)) {
    return {WriteOutcome::Status::no_output, 0, error};
  }
  return {WriteOutcome::Status::failed, 0, error};
}

}  // namespace

WriteOutcome write_standard_output(std::span<const std::byte> bytes) {
  return write_once(STANDARD_OUTPUT, bytes);
}

bool reader_went_away(ErrorCode error) {
  // write returns EPIPE only where SIGPIPE does not end the process first.
  return error == EPIPE;
}

void write_standard_error(std::string_view text) {
  write_all(text_bytes(text),
            [](std::span<const std::byte> bytes) { return write_once(STANDARD_ERROR, bytes); });
}

}  // namespace korvastel::platform
