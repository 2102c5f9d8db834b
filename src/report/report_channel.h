#pragma once

#include <string>
#include <string_view>

#include "platform/standard_streams.h"
#include "platform/write_request.h"

namespace korvastel {

// The process's one way to standard output. Each line goes to the system whole, as one write
// request (more only when the system takes part of it). Bytes a failed write left behind are
// kept for a single last attempt at exit.
class ReportChannel {
public:
  static ReportChannel& instance();

  // The process's channel writes through the platform; a test gives its own requests to see
  // what the channel does with each outcome.
  explicit ReportChannel(platform::WriteRequest write_request = platform::write_standard_output)
      : write_request_(write_request) {}

  // Writes one complete line, line feed included. A standard output the system calls invalid
  // drops the line silently; any other failure raises FatalFailure with
  // "failed printing to stdout: " and the error's description.
  void print_line(std::string_view line);

  // One silent attempt to write what a failed write left; does nothing if nothing is left.
  void flush_at_exit() noexcept;

private:
  platform::WriteRequest write_request_;
  std::string unwritten_;
};

}  // namespace korvastel
