// A stand-in for the system's write request, for code that is handed one: it answers from a
// script, request by request, and keeps what the written answers took.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/write_request.h"

namespace korvastel::testing {

// A written answer's `count` caps what it takes of the bytes it is handed; this one takes them all.
inline constexpr std::size_t TAKES_ALL = std::numeric_limits<std::size_t>::max();

struct WriteScript {
  std::vector<platform::WriteOutcome> answers;
  std::size_t requests = 0;
  std::string taken;
};

// The script that scripted_write_request follows. A write request is a plain function, so the
// script cannot travel with it.
inline WriteScript g_write_script;

// Starts the script afresh: no request made yet, nothing taken.
inline void start_write_script(std::vector<platform::WriteOutcome> answers) {
  g_write_script = WriteScript{};
  g_write_script.answers = std::move(answers);
}

// Gives the script's next answer. A request beyond the script fails (error 5), so that code which
// asks again and again comes to an end, and the count of requests shows it.
inline platform::WriteOutcome scripted_write_request(std::span<const std::byte> bytes) {
  const std::size_t index = g_write_script.requests++;
  if (index >= g_write_script.answers.size()) {
    return {platform::WriteOutcome::Status::failed, 0, 5};
  }
  platform::WriteOutcome answer = g_write_script.answers[index];
  if (answer.status == platform::WriteOutcome::Status::written) {
    answer.count = std::min(answer.count, bytes.size());
    g_write_script.taken.append(reinterpret_cast<const char*>(bytes.data()), answer.count);
  }
  return answer;
}

}  // namespace korvastel::testing
