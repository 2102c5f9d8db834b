// The line of progress that make, check, match and update show on standard error while they
// run: images done of all, bytes done of all, the rate and the time left. Shown on a terminal
// (or when asked for), drawn by the thread that hands results on, at most a few times a second,
// from a byte counter that each worker adds its reads to; cleared at the end.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvastel::list {

// The line's text: "12/40 images, 1.2 GiB/3.4 GiB, 85.0 MiB/s, 0:00:27 left", cut to `width`
// characters less one, so that it never wraps. `seconds` is the time since the start.
std::string progress_text(std::uint64_t images_done, std::uint64_t images, std::uint64_t bytes_done,
                          std::uint64_t bytes, double seconds, unsigned width);

class Progress {
public:
  using SizeOf = std::function<std::uint64_t(std::size_t)>;

  // Shown when `forced` says so, else when standard error is a terminal; the sizes of the
  // `images` are asked of `size_of` only then.
  Progress(std::optional<bool> forced, std::size_t images, unsigned workers, const SizeOf& size_of);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress();

  // The counter `worker` adds its reads to; none when the line is not shown.
  std::atomic<std::uint64_t>* counter(unsigned worker);

  // One more image done.
  void done_one() { ++images_done_; }

  // Draws the line again, unless it was drawn less than a quarter of a second ago.
  void draw();

  // Takes the line away for what `write` writes, to standard output or error; the next draw puts
  // it back under that.
  template <typename Write>
  void above(const Write& write) {
    if (drawn_) {
      clear();
    }
    write();
  }

  // Takes the line away.
  void clear();

private:
  bool shown_ = false;
  bool drawn_ = false;
  std::uint64_t images_ = 0;
  std::uint64_t images_done_ = 0;
  std::uint64_t bytes_ = 0;
  unsigned workers_ = 0;
  std::unique_ptr<std::atomic<std::uint64_t>[]> counters_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace korvastel::list
