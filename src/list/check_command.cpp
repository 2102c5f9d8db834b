/*
 * Checks the images of each list against the digests recorded there and turns the findings into
 * output lines, a summary and an exit status. check_lists runs check_list on one list after
 * another and keeps the highest status. Within a list, workers hash the images while a second
 * callback takes the results, counts each under its verdict and prints it. The counts then make
 * the summary and help decide the status.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/hex_text.h"
#include "list/commands.h"
#include "list/exit_status.h"
#include "list/list_output.h"
#include "list/listed_images.h"
#include "list/messages.h"
#include "list/progress.h"
#include "list/workers.h"

namespace korvastel::list {

namespace {

// Plain numbers without a lock: only the callback that takes the results may change them, one call
// at a time.
struct CheckCounts {
  std::uint64_t ok = 0;
  std::uint64_t differs = 0;
  std::uint64_t missing = 0;
  std::uint64_t failed = 0;
};

// Checks one list; returns its status.
int check_list(const platform::NativeString& list_path, const Options& options) {
  // An unreadable list ends here with its own status, and the lists after it are still checked.
  const std::optional<ListInUse> in_use = read_list_in_use(list_path, options.base);
  if (!in_use) {
    return exit_status(RunOutcome::list_unreadable);
  }
  const std::vector<ListedImage>& images = in_use->list.images;
  CheckCounts counts;
  Progress progress(options.progress, images.size(), options.workers,
                    [&](std::size_t i) { return listed_size(*in_use, i); });
  in_order_on_workers<HashedImage>(
      images.size(), options.workers,
      [&](std::size_t i, unsigned worker) {
        return hash_listed(*in_use, i, progress.counter(worker));
      },
      [&](std::size_t i, const HashedImage& image) {
        progress.done_one();
        std::string verdict;
        switch (image.outcome) {
          case HashedImage::Outcome::missing:
            verdict = "MISSING";
            ++counts.missing;
            break;
          case HashedImage::Outcome::failed:
            verdict = "FAILED: " + image.message;
            ++counts.failed;
            break;
          case HashedImage::Outcome::hashed:
            // The digest decides: the same data after another lead-in is the same image.
            if (lowercase_hex(image.result.digest) == images[i].digest) {
              ++counts.ok;
              if (options.quiet) {
                // In quiet mode an OK image is counted but prints no line; the progress is drawn
                // here because this return skips the draw below.
                progress.draw();
                return;
              }
              verdict = "OK" + start_note(image.result, images[i]);
            } else {
              verdict = "DIFFERS";
              ++counts.differs;
            }
            break;
        }
        progress.above(
            [&] { write_output_line(for_terminal(images[i].name) + ": " + verdict + "\n"); });
        progress.draw();
      },
      [&] { progress.draw(); });
  progress.clear();

  const bool whole = tell_whether_whole(*in_use);
  std::string summary = in_use->shown + ": " + plural(images.size(), "image", "images") + ": " +
                        std::to_string(counts.ok) + " OK, " + std::to_string(counts.differs) +
                        " DIFFERS, " + std::to_string(counts.missing) + " MISSING, " +
                        std::to_string(counts.failed) + " FAILED";
  summary += malformed_note(*in_use);
  tell(summary);
  // All three must hold for success. Of 10 images, 9 OK and 1 missing give not_all_well, and so
  // does a single malformed line with all 10 OK.
  return whole && counts.ok == images.size() && in_use->list.malformed_lines.empty()
             ? exit_status(RunOutcome::all_well)
             : exit_status(RunOutcome::not_all_well);
}

}  // namespace

int check_lists(const Options& options) {
  int status = exit_status(RunOutcome::all_well);
  for (const platform::NativeString& list : options.operands) {
    // Taking the maximum relies on worse outcomes having higher statuses.
    status = std::max(status, check_list(list, options));
  }
  return status;
}

}  // namespace korvastel::list
