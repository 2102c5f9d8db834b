/*
 * Turns path arguments into a sorted list of images with the names a list gives them, then hashes
 * that list on several workers. The search gathers candidates from every argument first, then
 * drops files being written and tracks covered by a cue sheet, and only then makes names, since
 * each of these steps needs the whole set. Problems on the way are told at once and counted, and
 * the search goes on without the name or folder concerned. Hashing takes the finished list by
 * index, so outcomes can be matched to their images.
 */
#include "list/image_search.h"

#include <algorithm>
#include <set>

#include "list/disc_image.h"
#include "list/folder_walk.h"
#include "list/image_names.h"
#include "list/list_paths.h"
#include "list/messages.h"
#include "list/progress.h"
#include "list/workers.h"
#include "platform/file_facts.h"
#include "platform/file_names.h"
#include "platform/standard_streams.h"

namespace korvastel::list {

namespace {

// The same path whichever way it was put together: "." and ".." taken out, "/" between folders.
platform::NativeString path_key(const platform::NativeString& path) {
  // Tracks put in the set and paths looked up in it must both pass through here, or a track
  // spelled another way would be listed beside its sheet.
  return relative_path({}, path);
}

}  // namespace

std::string failed_line(const FoundImage& image, const HashedImage& outcome) {
  return for_terminal(image.shown) + ": FAILED: " + outcome.message + "\n";
}

// The path is made absolute before it is cut, because the folder part of a bare name is empty.
std::optional<platform::NativeString> absolute_folder_of(const platform::NativeString& path) {
  const std::optional<platform::NativeString> absolute = platform::absolute_path(path);
  if (!absolute) {
    return std::nullopt;
  }
  return folder_part(*absolute);
}

ImageSearch search_images(const std::vector<platform::NativeString>& paths,
                          const std::vector<platform::NativeString>& patterns,
                          const std::optional<platform::NativeString>& list_folder,
                          std::vector<platform::FileIdentity> never_listed) {
  // Patterns given by the caller replace the defaults whole, "*.cue" included. If they match no
  // sheet, the track files they match stay images of their own.
  std::vector<platform::NativeString> taken = patterns;
  if (taken.empty()) {
    taken = default_image_patterns();
    const std::string_view cue = "*.cue";
    taken.emplace_back(cue.begin(), cue.end());
  }
  ImageSearch search;
  // Found in a folder, or named: a track named on the command line is listed on its own.
  std::vector<std::pair<platform::NativeString, bool>> found;
  // One for every path, so that what one path names again is taken once.
  FoundImages all;
  for (const platform::NativeString& given : paths) {
    const platform::NativeString argument = platform::lasting_path(given);
    // The sizes before the call mark where this argument's finds begin, as `all` keeps growing
    // over the arguments. Paths are moved out below but their slots stay, so the marks hold.
    const std::size_t paths_before = all.paths.size();
    const std::size_t problems_before = all.problems.size();
    find_images(argument, taken, all);
    for (std::size_t p = problems_before; p < all.problems.size(); ++p) {
      platform::write_standard_error(all.problems[p] + "\n");
    }
    search.failures += all.problems.size() - problems_before;
    const bool walked = platform::is_folder(argument);
    for (std::size_t p = paths_before; p < all.paths.size(); ++p) {
      found.emplace_back(std::move(all.paths[p]), walked);
    }
  }
  // Standard output may be redirected into a folder being walked, where its file could match the
  // patterns.
  if (const auto output = platform::standard_output_identity()) {
    never_listed.push_back(*output);
  }
  if (!never_listed.empty()) {
    std::erase_if(found, [&](const auto& image) {
      const std::optional<platform::FileIdentity> identity = platform::identity_of(image.first);
      // A file whose identity cannot be had is kept, so that hashing it can report what is wrong.
      return identity && std::any_of(never_listed.begin(), never_listed.end(),
                                     [&](const platform::FileIdentity& listed) {
                                       return platform::same_file(*identity, listed);
                                     });
    });
  }
  // A sheet found stands for its disc, and its tracks are part of it.
  std::set<platform::NativeString> tracks;
  // This pass must end before the next begins: a track may come before its sheet in `found`, and
  // the next loop moves the paths away.
  for (const auto& [path, walked] : found) {
    if (is_cue_sheet(path)) {
      for (const platform::NativeString& track : cue_track_paths(path)) {
        tracks.insert(path_key(track));
      }
    }
  }
  for (auto& [path, walked] : found) {
    if (walked && !tracks.empty() && tracks.contains(path_key(path))) {
      continue;
    }
    platform::NativeString named = path;
    // When no absolute path can be had, the name stays as found.
    if (list_folder) {
      if (const auto absolute = platform::absolute_path(path)) {
        named = relative_path(*list_folder, *absolute);
      }
    }
    const std::optional<std::string> text = platform::list_text_of(named);
    // A line break would split one entry of the list into two lines.
    if (!text || text->find_first_of("\r\n") != std::string::npos) {
      tell("a name that a list cannot hold (" +
           std::string(text ? "a line break" : "not valid UTF-16") +
           ") is left out: " + shown(path));
      ++search.failures;
      continue;
    }
    // Made before `path` is moved into the image below.
    std::string shown_path = named == path ? *text : platform::shown_name(path);
    search.images.push_back({std::move(path), with_list_separators(*text),
                             with_list_separators(std::move(shown_path))});
  }
  std::sort(search.images.begin(), search.images.end(),
            [](const FoundImage& a, const FoundImage& b) { return a.text < b.text; });
  // unique drops only neighbours, so it relies on the sort above. Two paths that come to the same
  // name leave one image.
  search.images.erase(
      std::unique(search.images.begin(), search.images.end(),
                  [](const FoundImage& a, const FoundImage& b) { return a.text == b.text; }),
      search.images.end());
  return search;
}

void hash_found_images(
    const std::vector<FoundImage>& images, const Options& options,
    const std::function<void(std::size_t, const HashedImage&, const WriteAbove&)>& deliver) {
  Progress progress(options.progress, images.size(), options.workers,
                    [&](std::size_t i) { return disc_size(images[i].path); });
  const WriteAbove above = [&](const std::function<void()>& write) { progress.above(write); };
  // Workers hash in parallel, each adding its bytes to its own counter, while outcomes are
  // delivered by rising index.
  in_order_on_workers<HashedImage>(
      images.size(), options.workers,
      [&](std::size_t i, unsigned worker) {
        return hash_disc(images[i].path, progress.counter(worker));
      },
      [&](std::size_t i, const HashedImage& image) {
        // Counted before delivery and drawn after it, so the line that comes back below the
        // written text already includes this image.
        progress.done_one();
        deliver(i, image, above);
        progress.draw();
      },
      [&] { progress.draw(); });
}

}  // namespace korvastel::list
