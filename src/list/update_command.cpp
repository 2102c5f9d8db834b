/*
 * Adds newly found images to an existing list and writes it back sorted by name. The list is read
 * and checked first, then paths are searched, names already listed are dropped, and only the rest
 * are hashed. Kept and new lines meet in one vector, which is numbered, sorted and written between
 * an opening and a closing line. Nothing is written to the list before all the hashing is done.
 */
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "list/commands.h"
#include "list/exit_status.h"
#include "list/image_names.h"
#include "list/image_search.h"
#include "list/list_line.h"
#include "list/list_paths.h"
#include "list/list_writer.h"
#include "list/listed_images.h"
#include "list/messages.h"
#include "platform/file_facts.h"
#include "platform/file_names.h"
#include "platform/standard_streams.h"

namespace korvastel::list {

namespace {

struct Line {
  std::string name;
  std::string text;  // line feed included
  std::size_t order = 0;
};

// The folders the listed names are in, each once, in the order first named.
std::vector<platform::NativeString> folders_of(const ListInUse& in_use) {
  std::vector<platform::NativeString> folders;
  std::set<platform::NativeString> seen;
  for (std::size_t i = 0; i < in_use.list.images.size(); ++i) {
    const std::optional<platform::NativeString> name =
        platform::native_name(in_use.list.images[i].name);
    // A listed name with no form on this system points to no folder here and is passed over.
    if (!name) {
      continue;
    }
    platform::NativeString folder = folder_part(listed_path(in_use, i, *name));
    if (folder.empty()) {
      folder = platform::native_ascii(".");  // the current folder
    }
    // The insert comes first, so a folder named by many images is looked up on disk once, whether
    // it exists or not. One that is missing is left out.
    if (seen.insert(folder).second && platform::is_folder(folder)) {
      folders.push_back(folder);
    }
  }
  return folders;
}

}  // namespace

// A refusal returns before anything is searched or written. An image that fails does not stop the
// rewrite: the others are still added, and the failure shows in the status returned.
int update_list(const Options& options) {
  const platform::NativeString& list_path = options.operands.front();
  const std::optional<ListInUse> in_use = read_list_in_use(list_path, {});
  if (!in_use) {
    return exit_status(RunOutcome::list_unreadable);
  }
  // Nothing listed may be lost or changed by a rewrite: only a list this program made, read
  // whole, is written back.
  const ParsedList& list = in_use->list;
  // The first reason that applies is the one told; empty means that the list may be updated. A
  // list without parts passes the checks on parts, each of which tests for that before it uses
  // front().
  std::string refusal;
  if (in_use->streamed) {
    refusal = "update writes the list back: it takes a list's file, not standard input or a pipe";
  } else if (!list.malformed_lines.empty()) {
    refusal = "it holds lines that are not lines of a list: mend or remove them first";
  } else if (list.parts.size() > 1) {
    refusal = "it joins several lists: update each of them on its own";
  } else if (!list.parts.empty() && !list.parts.front().opened) {
    refusal =
        "it was not made by this program (its names are relative to the folder it was "
        "made in): make a new list with -o";
  } else if (!list.parts.empty() && list.parts.front().closed_with &&
             *list.parts.front().closed_with != list.images.size()) {
    // Applies only where a closing count is present: a list that has none passes.
    refusal = "it closes with a count of " +
              plural(*list.parts.front().closed_with, "image", "images") + " but holds " +
              std::to_string(list.images.size());
  }
  if (!refusal.empty()) {
    tell(in_use->shown + ": not updated: " + refusal);
    return exit_status(RunOutcome::not_all_well);
  }
  const std::optional<platform::NativeString> list_folder = absolute_folder_of(list_path);
  if (!list_folder) {
    tell("cannot tell where the list is: the current folder cannot be found");
    return exit_status(RunOutcome::not_all_well);
  }

  std::vector<Line> lines;
  // Holds the spellings that count as already listed, for comparison only; the lines themselves
  // keep the name as it was read.
  std::set<std::string> listed_names;
  for (const ListedImage& image : list.images) {
    // A listed image keeps the result it was read with: its file is not hashed again, even if it
    // has changed since.
    lines.push_back({image.name, image_line(image)});
    listed_names.insert(image.name);
    // A name that earlier releases wrote on Windows, with "\", is the same name with "/".
    std::string with_slashes = image.name;
    // A listed "a\b.iso" also enters as "a/b.iso", so a file found under the second spelling is
    // not added again.
    std::replace(with_slashes.begin(), with_slashes.end(), '\\', '/');
    listed_names.insert(std::move(with_slashes));
  }
  // Paths after the list replace the default, which is to look again in the folders of the listed
  // images.
  const std::vector<platform::NativeString> paths =
      options.operands.size() > 1 ? std::vector<platform::NativeString>(
                                        options.operands.begin() + 1, options.operands.end())
                                  : folders_of(*in_use);
  std::vector<platform::FileIdentity> never_listed;
  // The list may lie in a folder that is searched, so the search is told its identity. If that
  // cannot be had, the search goes on without it.
  if (const auto identity = platform::identity_of(list_path)) {
    never_listed.push_back(*identity);
  }
  ImageSearch search = search_images(paths, options.patterns, list_folder, never_listed);
  // Failures of the search and of the hashing share one count, which decides the exit status.
  std::uint64_t failures = search.failures;
  std::vector<FoundImage> added;
  for (FoundImage& image : search.images) {
    if (!listed_names.contains(image.text)) {
      added.push_back(std::move(image));
    }
  }

  std::uint64_t new_images = 0;
  // The callback's index refers to `added`, which must therefore not change while the hashing
  // runs.
  hash_found_images(
      added, options, [&](std::size_t i, const HashedImage& image, const WriteAbove& above) {
        if (image.outcome == HashedImage::Outcome::hashed) {
          lines.push_back({added[i].text, image_line(image.result, added[i].text)});
          ++new_images;
        } else {
          // A failed image gets a message but no line, so it is still unlisted and a later update
          // can try it again.
          above([&] { platform::write_standard_error(failed_line(added[i], image)); });
          ++failures;
        }
      });

  // By name; lines of one name keep their order (std::sort over the order too: the library's
  // stable_sort frees its buffer in a way AddressSanitizer takes for a mismatch).
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Numbered after the new lines were appended, so a kept line comes before a new one of the
    // same name.
    lines[i].order = i;
  }
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    // Names compare byte by byte, whatever the locale: "Z.iso" sorts before "a.iso".
    return a.name != b.name ? a.name < b.name : a.order < b.order;
  });
  // Made this late so that a refusal or an exception further up leaves the list as it was. The
  // list is rewritten even when no image was added.
  ListWriter writer(list_path);
  writer.write(LIST_OPENING);
  for (const Line& line : lines) {
    writer.write(line.text);
  }
  // The count covers kept and new lines together, as the number of entries written must agree with
  // it.
  writer.write(closing_line(lines.size()));
  writer.finish();
  // With 3 images kept and 2 new, it reads "2 images added, 3 kept: 5 images listed".
  tell(in_use->shown + ": " + plural(new_images, "image", "images") + " added, " +
       std::to_string(list.images.size()) + " kept: " + plural(lines.size(), "image", "images") +
       " listed");
  return failures == 0 ? exit_status(RunOutcome::all_well) : exit_status(RunOutcome::not_all_well);
}

}  // namespace korvastel::list
