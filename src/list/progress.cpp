/*
 * Builds the progress line and decides when it is drawn. Workers add to their own atomic counters,
 * and draw sums these, has progress_text word the line and puts it on the terminal. The counters
 * are all that is made for sharing between threads: the other fields are plain, so done_one, draw,
 * above and clear belong on one thread.
 */
#include "list/progress.h"

#include <cmath>
#include <cstdio>

#include "platform/progress_display.h"

namespace korvastel::list {

namespace {

constexpr std::chrono::milliseconds REDRAW_EVERY{250};

// Divides by 1024 until the number is below 1024 or the units run out: 1536 becomes "1.5 KiB".
// Plain bytes get no decimal.
std::string size_text(double bytes) {
  const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
  std::size_t unit = 0;
  while (bytes >= 1024 && unit + 1 < std::size(units)) {
    bytes /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
  return text;
}

// Rounds to whole seconds, then splits them: 3725 gives 1 hour, 62 % 60 = 2 minutes and 5 seconds,
// "1:02:05".
std::string duration_text(double seconds) {
  const auto whole = static_cast<std::uint64_t>(std::llround(seconds));
  char text[48];
  std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                static_cast<unsigned long long>(whole / 3600),
                static_cast<unsigned long long>(whole / 60 % 60),
                static_cast<unsigned long long>(whole % 60));
  return text;
}

}  // namespace

std::string progress_text(std::uint64_t images_done, std::uint64_t images, std::uint64_t bytes_done,
                          std::uint64_t bytes, double seconds, unsigned width) {
  std::string text = std::to_string(images_done) + "/" + std::to_string(images) + " images, " +
                     size_text(static_cast<double>(bytes_done)) + "/" +
                     size_text(static_cast<double>(bytes)) + ", ";
  // No time passed or nothing read gives a rate of 0, which must not be divided by below.
  const double rate = seconds > 0 ? static_cast<double>(bytes_done) / seconds : 0;
  if (rate > 0) {
    text += size_text(rate) + "/s, ";
    // With 300 of 900 bytes done in 3 seconds, the rate is 100 and 6 seconds are left. More bytes
    // read than were added up would wrap the unsigned difference, so that case counts as 0.
    const double left = bytes > bytes_done ? static_cast<double>(bytes - bytes_done) / rate : 0;
    text += duration_text(left) + " left";
  } else {
    text += "-/s, time left unknown";
  }
  // A width of 0 leaves the text whole.
  if (width > 0 && text.size() >= width) {
    text.resize(width - 1);
  }
  return text;
}

Progress::Progress(std::optional<bool> forced, std::size_t images, unsigned workers,
                   const SizeOf& size_of)
    : shown_(forced.value_or(platform::standard_error_is_terminal())),
      images_(images),
      workers_(workers),
      start_(std::chrono::steady_clock::now()) {
  if (!shown_) {
    return;
  }
  // The array form value-initializes its elements, so the counters start at zero.
  counters_ = std::make_unique<std::atomic<std::uint64_t>[]>(workers);
  draw();  // from the start, while the sizes are added up
  for (std::size_t i = 0; i < images; ++i) {
    bytes_ += size_of(i);
  }
  // Forgets the first draw, or the next one would be skipped as too soon.
  last_draw_ = {};
  draw();  // with the sizes
}

Progress::~Progress() {
  clear();
}

std::atomic<std::uint64_t>* Progress::counter(unsigned worker) {
  // When the line is not shown there is no array to point into.
  return shown_ && worker < workers_ ? &counters_[worker] : nullptr;
}

void Progress::draw() {
  if (!shown_) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (last_draw_ != std::chrono::steady_clock::time_point{} && now - last_draw_ < REDRAW_EVERY) {
    return;
  }
  std::uint64_t bytes_done = 0;
  for (unsigned w = 0; w < workers_; ++w) {
    // Relaxed is enough: the sum is only displayed, and no other data depends on its order.
    bytes_done += counters_[w].load(std::memory_order_relaxed);
  }
  const double seconds = std::chrono::duration<double>(now - start_).count();
  platform::show_progress_line(progress_text(images_done_, images_, bytes_done, bytes_, seconds,
                                             platform::terminal_width()));
  drawn_ = true;
  last_draw_ = now;
}

void Progress::clear() {
  if (drawn_) {
    platform::clear_progress_line();
    // The time of the last draw stays, so a draw too soon after it still does nothing.
    drawn_ = false;
  }
}

}  // namespace korvastel::list
