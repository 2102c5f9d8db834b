// Writing to the standard output and standard error as the process has them now. One file per
// system implements it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/write_request.h"

namespace korvastel::platform {

// One write request to the current standard output; interruptions are repeated inside.
WriteOutcome write_standard_output(std::span<const std::byte> bytes);

// Whether a write failed with `error` because the stream's reader went away (a closed pipe).
bool reader_went_away(ErrorCode error);

// Writes to standard error without buffering; failures are ignored (there is nowhere to report).
// Allocates nothing, so that it can report that the heap has run out.
void write_standard_error(std::string_view text);

}  // namespace korvastel::platform
