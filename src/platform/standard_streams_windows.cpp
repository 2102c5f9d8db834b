// The standard output and standard error on Windows: a console through its own calls, anything
// else through the raw file calls.
#include <windows.h>

#include "platform/console_windows.h"
#include "platform/handle_transfer_windows.h"
#include "platform/standard_handle_windows.h"
#include "platform/standard_streams.h"

namespace korvastel::platform {

namespace {

// One write request to the standard stream `which` as the process has it now: to the console's
// own call when it is one.
WriteOutcome write_once(DWORD which, std::span<const std::byte> bytes) {
  const StandardHandle stream = standard_handle(which);
  HandleTransfer transfer{0, stream.error};
  if (stream.handle != nullptr) {
    transfer = is_console(stream.handle) ? write_console(stream.handle, bytes)
                                         : write_raw(stream.handle, bytes);
  }
  if (transfer.error == ERROR_INVALID_HANDLE) {
    return {WriteOutcome::Status::no_output, 0, transfer.error};
  }
  if (transfer.error != 0) {
    return {WriteOutcome::Status::failed, 0, transfer.error};
  }
  return {WriteOutcome::Status::written, transfer.count, 0};
}

}  // namespace

WriteOutcome write_standard_output(std::span<const std::byte> bytes) {
  return write_once(STD_OUTPUT_HANDLE, bytes);
}

bool reader_went_away(ErrorCode error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

void write_standard_error(std::string_view text) {
  write_all(text_bytes(text),
            [](std::span<const std::byte> bytes) { return write_once(STD_ERROR_HANDLE, bytes); });
}

}  // namespace korvastel::platform
