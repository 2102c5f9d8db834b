// The images that make's, match's and update's paths stand for, each with its name as a list
// holds it: found as the folder walk finds them, a cue sheet's track files left out of a walk
// that found the sheet, sorted by name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "list/image_check.h"
#include "list/options.h"
#include "platform/file_names.h"
#include "platform/native_string.h"

namespace korvastel::list {

struct FoundImage {
  platform::NativeString path;
  std::string text;   // the name as the list holds it, "/" between folders
  std::string shown;  // the path as found, for messages
};

struct ImageSearch {
  std::vector<FoundImage> images;  // sorted by `text`, each once
  std::uint64_t failures = 0;      // folders and names that could not be taken, told on stderr
};

// Finds the images under `paths` (the default patterns when `patterns` is empty). Names are
// relative to `list_folder` (absolute) when it is given, else as given and found. A folder or
// file named twice under other spellings is taken once; the file standard output writes to, and
// the files of `never_listed` (the list being written), are never taken, so that a list written
// into the collection it lists does not list itself.
ImageSearch search_images(const std::vector<platform::NativeString>& paths,
                          const std::vector<platform::NativeString>& patterns,
                          const std::optional<platform::NativeString>& list_folder,
                          std::vector<platform::FileIdentity> never_listed = {});

// Hashes the discs of `images` on the workers of `options`, with the progress line it asks for,
// and hands each outcome to `deliver(i, image)` in order. What `deliver` writes to standard
// output or error goes through `above` (the line is taken away for it).
using WriteAbove = std::function<void(const std::function<void()>&)>;
void hash_found_images(
    const std::vector<FoundImage>& images, const Options& options,
    const std::function<void(std::size_t, const HashedImage&, const WriteAbove&)>& deliver);

// "<path>: FAILED: <message>", line feed included: the line that names a found image that could
// not be hashed, on standard error.
std::string failed_line(const FoundImage& image, const HashedImage& outcome);

// The absolute form of the folder that holds the file at `path`; nothing when the current folder
// cannot be had.
std::optional<platform::NativeString> absolute_folder_of(const platform::NativeString& path);

}  // namespace korvastel::list
