#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "list/commands.h"
#include "list/exit_status.h"
#include "list/folder_walk.h"
#include "list/image_check.h"
#include "list/image_names.h"
#include "list/list_line.h"
#include "list/list_output.h"
#include "list/messages.h"
#include "list/workers.h"
#include "platform/file_names.h"
#include "platform/standard_streams.h"

namespace korvastel::list {

namespace {

struct ListedName {
  platform::NativeString path;
  std::string text;  // as the list holds it
};

}  // namespace

int make_list(const Options& options) {
  const std::vector<platform::NativeString> patterns =
      options.patterns.empty() ? default_image_patterns() : options.patterns;
  FoundImages found;
  for (const platform::NativeString& argument : options.operands) {
    find_images(platform::lasting_path(argument), patterns, found);
  }
  std::uint64_t failures = found.problems.size();
  for (const std::string& problem : found.problems) {
    platform::write_standard_error(problem + "\n");
  }
  // A list written into the collection it lists (make . > all.list) never lists itself.
  const std::optional<platform::FileIdentity> list_file = platform::standard_output_identity();
  std::vector<ListedName> names;
  for (platform::NativeString& path : found.paths) {
    if (list_file) {
      const std::optional<platform::FileIdentity> identity = platform::identity_of(path);
      if (identity && platform::same_file(*identity, *list_file)) {
        continue;
      }
    }
    const std::optional<std::string> text = platform::list_text_of(path);
    if (!text || text->find_first_of("\r\n") != std::string::npos) {
      tell("a name that a list cannot hold (" +
           std::string(text ? "a line break" : "not valid UTF-16") +
           ") is left out: " + shown(path));
      ++failures;
      continue;
    }
    names.push_back({std::move(path), *text});
  }
  std::sort(names.begin(), names.end(),
            [](const ListedName& a, const ListedName& b) { return a.text < b.text; });
  names.erase(
      std::unique(names.begin(), names.end(),
                  [](const ListedName& a, const ListedName& b) { return a.text == b.text; }),
      names.end());
  if (names.empty()) {
    tell("no image to list: no file named, none found in the folders named");
    return SOME_IMAGE_NOT_WELL;
  }

  write_output_line(LIST_OPENING);
  std::uint64_t listed = 0;
  in_order_on_workers<HashedImage>(
      names.size(), options.workers, [&](std::size_t i) { return hash_image(names[i].path); },
      [&](std::size_t i, const HashedImage& image) {
        if (image.outcome == HashedImage::Outcome::hashed) {
          write_output_line(image_line(image.result, names[i].text));
          ++listed;
        } else {
          platform::write_standard_error(for_terminal(names[i].text) +
                                         ": FAILED: " + image.message + "\n");
          ++failures;
        }
      });
  // Written only once every image is done: a list without it was cut short.
  write_output_line(closing_line(listed));
  return failures == 0 ? ALL_WELL : SOME_IMAGE_NOT_WELL;
}

}  // namespace korvastel::list
