#pragma once

#include <string>
#include <vector>

#include "base/source_place.h"

namespace korvastel {

// A failure that ends the run with exit status 101. It records where it was raised and the
// trace of calls that led there, so the diagnostic can point at the failing step; whether the
// trace is shown is decided where the diagnostic is written.
class FatalFailure {
public:
  explicit FatalFailure(std::string message, SourcePlace place = SourcePlace::current());

  const std::string& message() const { return message_; }
  const SourcePlace& place() const { return place_; }
  // Return addresses, innermost first.
  const std::vector<void*>& call_trace() const { return call_trace_; }

private:
  std::string message_;
  SourcePlace place_;
  std::vector<void*> call_trace_;
};

}  // namespace korvastel
