#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/hex_text.h"
#include "base/system_error_text.h"
#include "list/commands.h"
#include "list/exit_status.h"
#include "list/image_check.h"
#include "list/image_names.h"
#include "list/list_file.h"
#include "list/list_file_text.h"
#include "list/list_output.h"
#include "list/messages.h"
#include "list/workers.h"
#include "platform/file_names.h"

namespace korvastel::list {

namespace {

const platform::NativeString CURRENT_FOLDER;

struct CheckCounts {
  std::uint64_t ok = 0;
  std::uint64_t differs = 0;
  std::uint64_t missing = 0;
  std::uint64_t failed = 0;
};

// Checks one list; returns its status.
int check_list(const platform::NativeString& list_path, unsigned workers) {
  const std::string shown_list = shown(list_path);
  const ListFileText read = read_list_file(list_path);
  if (!read.text) {
    tell("cannot read the list " + shown_list + ": " + read.failure);
    return WRONG_USE;
  }
  const ParsedList list = parse_list(*read.text);
  for (const std::uint64_t line_number : list.malformed_lines) {
    tell(shown_list + ":" + std::to_string(line_number) + ": not a line of a list");
  }
  const std::vector<ListedImage>& images = list.images;

  // Names that are not rooted: in the list's own folder for a list made by this program, which
  // so moves with its collection; in the current folder for one made by the earlier script, as
  // that script looked them up.
  const platform::NativeString list_folder = folder_part(list_path);
  std::vector<const platform::NativeString*> bases;
  for (const ListPart& part : list.parts) {
    bases.insert(bases.end(), part.images, part.opened ? &list_folder : &CURRENT_FOLDER);
  }
  CheckCounts counts;
  in_order_on_workers<HashedImage>(
      images.size(), workers,
      [&](std::size_t i) {
        const std::optional<platform::NativeString> name = platform::native_name(images[i].name);
        if (!name) {
          return HashedImage{HashedImage::Outcome::failed,
                             {},
                             read_invalid_data_message("the name is not valid UTF-8")};
        }
        return hash_image(platform::is_rooted_path(*name) ? *name : joined_path(*bases[i], *name));
      },
      [&](std::size_t i, const HashedImage& image) {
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
            if (lowercase_hex(image.result.digest) == images[i].digest &&
                image.result.first_sample == images[i].first_sample) {
              verdict = "OK";
              ++counts.ok;
            } else {
              verdict = "DIFFERS";
              ++counts.differs;
            }
            break;
        }
        write_output_line(for_terminal(images[i].name) + ": " + verdict + "\n");
      });

  const std::vector<std::string> problems = incompleteness(list);
  for (const std::string& problem : problems) {
    tell(std::string(shown_list).append(": ").append(problem));
  }
  std::string summary = shown_list + ": " + plural(images.size(), "image", "images") + ": " +
                        std::to_string(counts.ok) + " OK, " + std::to_string(counts.differs) +
                        " DIFFERS, " + std::to_string(counts.missing) + " MISSING, " +
                        std::to_string(counts.failed) + " FAILED";
  if (!list.malformed_lines.empty()) {
    summary += "; " + plural(list.malformed_lines.size(), "malformed line", "malformed lines");
  }
  tell(summary);
  return problems.empty() && counts.ok == images.size() && list.malformed_lines.empty()
             ? ALL_WELL
             : SOME_IMAGE_NOT_WELL;
}

}  // namespace

int check_lists(const Options& options) {
  int status = ALL_WELL;
  for (const platform::NativeString& list : options.operands) {
    status = std::max(status, check_list(list, options.workers));
  }
  return status;
}

}  // namespace korvastel::list
