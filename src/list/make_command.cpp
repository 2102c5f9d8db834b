#include <cstdint>
#include <string>
#include <vector>

#include "list/commands.h"
#include "list/disc_image.h"
#include "list/exit_status.h"
#include "list/image_search.h"
#include "list/list_line.h"
#include "list/list_writer.h"
#include "list/messages.h"
#include "list/progress.h"
#include "list/workers.h"
#include "platform/standard_streams.h"

namespace korvastel::list {

int make_list(const Options& options) {
  std::optional<platform::NativeString> list_folder;
  if (options.output) {
    list_folder = absolute_folder_of(*options.output);
    if (!list_folder) {
      tell("cannot tell where the list goes: the current folder cannot be found");
      return SOME_IMAGE_NOT_WELL;
    }
  }
  const ImageSearch search = search_images(options.operands, options.patterns, list_folder);
  std::uint64_t failures = search.failures;
  const std::vector<FoundImage>& images = search.images;
  if (images.empty()) {
    tell("no image to list: no file named, none found in the folders named");
    return SOME_IMAGE_NOT_WELL;
  }

  ListWriter writer = options.output ? ListWriter(*options.output) : ListWriter();
  writer.write(LIST_OPENING);
  std::uint64_t listed = 0;
  Progress progress(options.progress, images.size(), options.workers,
                    [&](std::size_t i) { return disc_size(images[i].path); });
  in_order_on_workers<HashedImage>(
      images.size(), options.workers,
      [&](std::size_t i, unsigned worker) {
        return hash_disc(images[i].path, progress.counter(worker));
      },
      [&](std::size_t i, const HashedImage& image) {
        progress.done_one();
        if (image.outcome == HashedImage::Outcome::hashed) {
          progress.above([&] { writer.write(image_line(image.result, images[i].text)); });
          ++listed;
        } else {
          progress.above([&] {
            platform::write_standard_error(images[i].shown + ": FAILED: " + image.message + "\n");
          });
          ++failures;
        }
        progress.draw();
      },
      [&] { progress.draw(); });
  progress.clear();
  // Written only once every image is done: a list without it was cut short.
  writer.write(closing_line(listed));
  writer.finish();
  return failures == 0 ? ALL_WELL : SOME_IMAGE_NOT_WELL;
}

}  // namespace korvastel::list
