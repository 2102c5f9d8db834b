/*
 * Builds the whole text of a failure as one string and leaves writing it to the caller. The first
 * line joins the failure's message and place; `show_trace` then picks either a one-line hint or
 * the recorded trace, and both name the same setting.
 */
#include "main/diagnostic_frame.h"

#include "platform/platform.h"

namespace korvastel {

namespace {
// The tool is single-threaded; its one thread carries this name in every diagnostic.
constexpr std::string_view THREAD_NAME = "main";
}  // namespace

std::string diagnostic_frame(const FatalFailure& failure, bool show_trace) {
  const SourcePlace& place = failure.place();
  std::string frame = "korvastel-hash: thread '" + std::string(THREAD_NAME) +
                      "' failed: " + failure.message() + ", at " + place.file_name() + ":" +
                      std::to_string(place.line()) + ":" + std::to_string(place.column()) + "\n";
  const std::string setting(platform::TRACE_SETTING);
  if (!show_trace) {
    frame += "note: set the environment variable " + setting + "=1 to show the trace of calls\n";
    return frame;
  }
  frame += "trace of calls, innermost first (" + setting + " is set):\n";
  // Addresses become text only here, so a failure shown without its trace skips that work.
  for (const std::string& line : platform::describe_call_trace(failure.call_trace())) {
    frame += "  " + line + "\n";
  }
  return frame;
}

}  // namespace korvastel
