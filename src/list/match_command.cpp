/*
 * Looks up images by their digest in a list, whatever their names are. The first operand is the
 * list, the others are the files and folders to search. The callback gives each image one of three
 * outcomes (matching, unknown or failed) and marks the listed images that were met; with the
 * option `all`, the unmarked ones are told afterwards. Verdicts go to standard output, the summary
 * through tell(), and the exit status is good only if nothing at all was amiss.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "base/hex_text.h"
#include "list/commands.h"
#include "list/digest_index.h"
#include "list/exit_status.h"
#include "list/image_search.h"
#include "list/list_output.h"
#include "list/listed_images.h"
#include "list/messages.h"

namespace korvastel::list {

int match_images(const Options& options) {
  // The list must be among the operands, as front() is not checked here. No base is given, so the
  // list's parts decide where their names belong.
  const std::optional<ListInUse> in_use = read_list_in_use(options.operands.front(), {});
  if (!in_use) {
    return exit_status(RunOutcome::list_unreadable);
  }
  const std::vector<ListedImage>& listed = in_use->list.images;
  // A list that is not whole is still used for matching; the result only spoils the exit status at
  // the end.
  const bool whole = tell_whether_whole(*in_use);
  // Built once: each image is then one look-up, however long the list.
  const DigestIndex index(listed);
  // One flag for each listed image, under the same index as `listed`.
  std::vector<bool> matched(listed.size(), false);

  const std::vector<platform::NativeString> paths(options.operands.begin() + 1,
                                                  options.operands.end());
  const ImageSearch search = search_images(paths, options.patterns, std::nullopt);
  const std::vector<FoundImage>& images = search.images;
  std::uint64_t matching = 0;
  std::uint64_t unknown = 0;
  // Begins with what the search itself could not do, so those failures count in the summary too.
  std::uint64_t failed = search.failures;
  hash_found_images(
      images, options, [&](std::size_t i, const HashedImage& image, const WriteAbove& above) {
        std::string lines;
        if (image.outcome != HashedImage::Outcome::hashed) {
          lines = failed_line(images[i], image);
          ++failed;
        } else if (const auto found = index.find(lowercase_hex(image.result.digest));
                   !found.empty()) {
          ++matching;
          // The same digest may be listed more than once. An image found at two places writes two
          // lines and marks both, but counts as one in `matching`.
          for (const std::size_t at : found) {
            matched[at] = true;
            // Quiet leaves out the line, not the mark: `matched` must be right for the NOT FOUND
            // lines below.
            if (!options.quiet) {
              lines += for_terminal(images[i].text) + ": MATCHES " + for_terminal(listed[at].name) +
                       start_note(image.result, listed[at]) + "\n";
            }
          }
        } else {
          lines = for_terminal(images[i].text) + ": UNKNOWN\n";
          ++unknown;
        }
        // Empty for a match under quiet, where there is nothing to write.
        if (!lines.empty()) {
          above([&] { write_output_line(lines); });
        }
      });

  std::uint64_t not_found = 0;
  // Has to wait until all images are hashed, since any of them could still mark a listed one.
  if (options.all) {
    for (std::size_t at = 0; at < listed.size(); ++at) {
      if (!matched[at]) {
        write_output_line(for_terminal(listed[at].name) + ": NOT FOUND\n");
        ++not_found;
      }
    }
  }
  std::string summary = "match " + in_use->shown + ": " + plural(images.size(), "image", "images") +
                        ": " + std::to_string(matching) + " MATCHES, " + std::to_string(unknown) +
                        " UNKNOWN, " + std::to_string(failed) + " FAILED";
  if (options.all) {
    summary += "; " + std::to_string(not_found) + " of " +
               plural(listed.size(), "listed image", "listed images") + " NOT FOUND";
  }
  summary += malformed_note(*in_use);
  tell(summary);
  // `not_found` stays 0 without the option `all`, so listed images that were not met then do no
  // harm to the status. No image at all is not a success, even with every count at 0.
  const bool well = whole && in_use->list.malformed_lines.empty() && unknown == 0 && failed == 0 &&
                    not_found == 0 && !images.empty();
  if (images.empty()) {
    tell("no image to match: no file named, none found in the folders named");
  }
  return well ? exit_status(RunOutcome::all_well) : exit_status(RunOutcome::not_all_well);
}

}  // namespace korvastel::list
