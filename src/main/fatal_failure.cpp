/*
 * Keeps a failure's message and place, with a call trace only on request.
 */
#include "main/fatal_failure.h"

#include "platform/platform.h"

namespace korvastel {

FatalFailure::FatalFailure(std::string message, SourcePlace place)
    : message_(std::move(message)), place_(place) {
  // Taken during construction, before a throw unwinds the stack.
  if (platform::trace_requested()) {
    call_trace_ = platform::capture_call_trace();
  }
}

}  // namespace korvastel
