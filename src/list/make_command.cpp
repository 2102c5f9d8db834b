/*
 * Makes a list: finds the images, hashes them and writes a line for each one that could be hashed,
 * between the opening and the closing line. A failed image is told on standard error and left out,
 * and the rest of the list is still completed. The writer puts a file in place at the very end, so
 * an exception before that leaves the target as it was.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "list/commands.h"
#include "list/exit_status.h"
#include "list/image_search.h"
#include "list/list_line.h"
#include "list/list_writer.h"
#include "list/messages.h"
#include "platform/standard_streams.h"

namespace korvastel::list {

int make_list(const Options& options) {
  std::optional<platform::NativeString> list_folder;
  if (options.output) {
    // Names in the list are made relative to this folder, so without it there is no use in
    // starting.
    list_folder = absolute_folder_of(*options.output);
    if (!list_folder) {
      tell("cannot tell where the list goes: the current folder cannot be found");
      return exit_status(RunOutcome::not_all_well);
    }
  }
  // Made before the search, so that files() can name the new file beside the target as well as the
  // target itself.
  ListWriter writer = options.output ? ListWriter(*options.output) : ListWriter();
  const ImageSearch search =
      search_images(options.operands, options.patterns, list_folder, writer.files());
  std::uint64_t failures = search.failures;
  const std::vector<FoundImage>& images = search.images;
  if (images.empty()) {
    tell("no image to list: no file named, none found in the folders named");
    return exit_status(RunOutcome::not_all_well);
  }

  writer.write(LIST_OPENING);
  std::uint64_t listed = 0;
  // The callback changes `listed` and `failures` without a lock, so it counts on being called one
  // at a time.
  hash_found_images(
      images, options, [&](std::size_t i, const HashedImage& image, const WriteAbove& above) {
        if (image.outcome == HashedImage::Outcome::hashed) {
          above([&] { writer.write(image_line(image.result, images[i].text)); });
          ++listed;
        } else {
          above([&] { platform::write_standard_error(failed_line(images[i], image)); });
          ++failures;
        }
      });
  // Written only once every image is done: a list without it was cut short.
  writer.write(closing_line(listed));
  writer.finish();
  return failures == 0 ? exit_status(RunOutcome::all_well) : exit_status(RunOutcome::not_all_well);
}

}  // namespace korvastel::list
