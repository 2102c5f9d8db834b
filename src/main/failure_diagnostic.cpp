/*
 * Decides whether the user asked for a trace and builds the text that reports a failure. The two
 * are independent: the caller passes the answer of trace_requested() in as `show_trace`, and the
 * builder never reads the environment itself.
 */
#include "main/failure_diagnostic.h"

#include <cstdlib>

#include "platform/call_trace.h"

namespace korvastel {

namespace {
// The tool is single-threaded; its one thread carries this name in every diagnostic.
constexpr std::string_view THREAD_NAME = "main";
}  // namespace

bool trace_requested() {
  const char* setting = std::getenv(std::string(TRACE_SETTING).c_str());
  // The null test must come first, since an unset variable gives no string to look into. Only an
  // exact "0" turns the trace off: "00" or "no" turns it on.
  return setting != nullptr && *setting != '\0' && std::string_view(setting) != "0";
}

std::string failure_diagnostic(const FatalFailure& failure, bool show_trace) {
  const SourcePlace& place = failure.place();
  std::string text = "korvastel-hash: thread '" + std::string(THREAD_NAME) +
                     "' failed: " + failure.message() + ", at " + place.file_name() + ":" +
                     std::to_string(place.line()) + ":" + std::to_string(place.column()) + "\n";
  const std::string setting(TRACE_SETTING);
  if (!show_trace) {
    text += "note: set the environment variable " + setting + "=1 to show the trace of calls\n";
    return text;
  }
  text += "trace of calls, innermost first (" + setting + " is set):\n";
  for (const std::string& line : platform::describe_call_trace(failure.call_trace())) {
    text += "  " + line + "\n";
  }
  return text;
}

}  // namespace korvastel
