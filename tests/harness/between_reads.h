// Runs an action between two reads of a file by another program: after its first read of the
// file has run and before its second one does. The kernel holds every read of the file until the
// test lets it go (a file-access permission event), so the action falls at the same point in the
// program's reading however busy the machine is.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace korvastel::testing {

class BetweenReads {
public:
  // Why the reads of a file cannot be held here (it takes the right to watch the file system, and
  // a kernel with permission events), or nothing when they can.
  static std::optional<std::string> why_unavailable();

  // From now on, holds each read of the file at `path`, by any process, and runs `action` when
  // the second one comes. Throws std::runtime_error when the reads cannot be held.
  BetweenReads(const std::string& path, std::function<void()> action);
  BetweenReads(const BetweenReads&) = delete;
  BetweenReads& operator=(const BetweenReads&) = delete;
  // Lets every read go from then on.
  ~BetweenReads();

  // Whether a second read came and the action ran before it.
  bool action_ran() const { return action_ran_; }
  // The process whose read is held while the action runs (for the action to look at), or 0
  // before the second read.
  int reader() const { return reader_; }

private:
  void answer_reads();

  int watch_ = -1;  // the kernel's queue of held reads
  int stop_pipe_[2] = {-1, -1};
  std::function<void()> action_;
  std::atomic<bool> action_ran_ = false;
  std::atomic<int> reader_ = 0;
  std::thread answering_;
};

}  // namespace korvastel::testing
