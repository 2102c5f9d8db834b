/*
 * Prepares a list for the commands that read one, and finds and hashes the images it names.
 * read_list_in_use() reads and parses the text, tells the malformed lines and notes for each image
 * which folder its name belongs to; listed_path() uses that note for both hashing and sizes. A
 * list with faults is still returned, so a caller must look at malformed_lines and
 * tell_whether_whole() itself before it calls a run good.
 */
#include "list/listed_images.h"

#include "base/system_error_text.h"
#include "list/disc_image.h"
#include "list/image_names.h"
#include "list/list_file_text.h"
#include "list/list_paths.h"
#include "list/messages.h"
#include "platform/file_names.h"
#include "report/report.h"

namespace korvastel::list {

std::optional<ListInUse> read_list_in_use(const platform::NativeString& path,
                                          const std::optional<platform::NativeString>& base) {
  ListInUse in_use;
  in_use.path = path;
  in_use.shown = shown(path);
  const ListFileText read = read_list_file(path);
  if (!read.text) {
    tell("cannot read the list " + in_use.shown + ": " + read.failure);
    return std::nullopt;
  }
  in_use.list = parse_list(*read.text);
  in_use.streamed = read.streamed;
  for (const std::uint64_t line_number : in_use.list.malformed_lines) {
    tell(in_use.shown + ":" + std::to_string(line_number) + ": not a line of a list");
  }
  // Without a base the field stays empty, which stands for the current folder.
  if (base) {
    in_use.base = *base;
  }
  in_use.list_folder = folder_part(path);
  for (const ListPart& part : in_use.list.parts) {
    // One flag for each image, in the order of the parts, so that an image's index fits both
    // vectors. An unmarked part of 2 images followed by a made one of 3, in a file and without a
    // base, gives false, false, true, true, true.
    in_use.in_list_folder.insert(in_use.in_list_folder.end(), part.images,
                                 !base && part.opened && !read.streamed);
  }
  return in_use;
}

bool tell_whether_whole(const ListInUse& in_use) {
  const std::vector<std::string> problems = incompleteness(in_use.list);
  for (const std::string& problem : problems) {
    tell(in_use.shown + ": " + problem);
  }
  return problems.empty();
}

std::string malformed_note(const ListInUse& list) {
  const std::size_t malformed = list.list.malformed_lines.size();
  return malformed == 0 ? "" : "; " + plural(malformed, "malformed line", "malformed lines");
}

// `image` must be an index into the list's images, as the flag is read without a check. `name` is
// given separately because hash_listed() also asks for a changed spelling of it.
platform::NativeString listed_path(const ListInUse& list, std::size_t image,
                                   const platform::NativeString& name) {
  if (platform::is_rooted_path(name)) {
    return name;
  }
  return joined_path(list.in_list_folder[image] ? list.list_folder : list.base, name);
}

HashedImage hash_listed(const ListInUse& list, std::size_t image,
                        std::atomic<std::uint64_t>* bytes_read) {
  const std::optional<platform::NativeString> name =
      platform::native_name(list.list.images[image].name);
  // A name that cannot be turned into a native one is a failure of this image alone; the caller
  // can go on with the next.
  if (!name) {
    return {
        HashedImage::Outcome::failed, {}, read_invalid_data_message("the name is not valid UTF-8")};
  }
  HashedImage hashed = hash_disc(listed_path(list, image, *name), bytes_read);
  // Only a missing image is looked for again: one that exists but cannot be read keeps its own
  // error.
  if (hashed.outcome == HashedImage::Outcome::missing) {
    if (const auto other = with_backslashes_as_separators(*name)) {
      HashedImage again = hash_disc(listed_path(list, image, *other), bytes_read);
      // When the second spelling is missing too, the first result is returned, so the outcome is
      // that of the name as listed.
      if (again.outcome != HashedImage::Outcome::missing) {
        return again;
      }
    }
  }
  return hashed;
}

std::uint64_t listed_size(const ListInUse& list, std::size_t image) {
  const std::optional<platform::NativeString> name =
      platform::native_name(list.list.images[image].name);
  return name ? disc_size(listed_path(list, image, *name)) : 0;
}

// The digests may agree while the starts differ, so this is a note for the message and no verdict.
// A start of 588 against a listed 0 gives ", start +588 (listed +0)".
std::string start_note(const KorvastelResult& result, const ListedImage& listed) {
  if (result.first_sample == listed.first_sample) {
    return {};
  }
  return ", start " + first_sample_text(result) + " (listed +" +
         std::to_string(listed.first_sample) + ")";
}

}  // namespace korvastel::list
