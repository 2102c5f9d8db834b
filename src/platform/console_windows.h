// The Windows console, for standard input and output: it speaks UTF-16 through calls of its own,
// the tool UTF-8, so that what the user types and sees does not depend on the code page.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

#include "platform/handle_transfer_windows.h"
#include "platform/input_source.h"

namespace korvastel::platform {

bool is_console(HANDLE handle);

// Whether text typed earlier is still waiting for a read; it is read before anything else.
bool console_input_pending();

// Typed text, as UTF-8; what does not fit `buffer` waits for the next read. Text that is not
// valid UTF-16 (a surrogate without its partner) ends the input as invalid data.
InputSource::ReadOutcome read_console(HANDLE handle, std::span<std::byte> buffer);

// Writes the longest run of whole characters of `bytes` that one request takes, converted in
// storage on the stack (the out-of-memory message comes this way); the count that comes back is
// the bytes of the characters the console took.
HandleTransfer write_console(HANDLE handle, std::span<const std::byte> bytes);

}  // namespace korvastel::platform
