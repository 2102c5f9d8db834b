#include "list/folder_walk.h"

#include <variant>

#include "base/system_error_text.h"
#include "list/image_names.h"
#include "list/messages.h"
#include "platform/file_names.h"

namespace korvastel::list {

namespace {

// Whether what `path` names is taken for the first time (or cannot be told from another).
bool first_time(const platform::NativeString& path, FoundImages& found) {
  const std::optional<platform::FileIdentity> identity = platform::identity_of(path);
  return !identity || found.taken.insert(*identity).second;
}

void walk_folder(const platform::NativeString& folder,
                 const std::vector<platform::NativeString>& patterns, FoundImages& found) {
  if (!first_time(folder, found)) {
    return;
  }
  auto listed = platform::list_folder(folder);
  if (const auto* error = std::get_if<platform::ErrorCode>(&listed)) {
    found.problems.push_back(shown(folder) + ": FAILED: " + folder_error_message(*error));
    return;
  }
  for (const platform::FolderEntry& entry : std::get<std::vector<platform::FolderEntry>>(listed)) {
    switch (entry.kind) {
      // A link whose target is gone is opened as an image would be, and fails saying so.
      case platform::FolderEntry::Kind::file:
      case platform::FolderEntry::Kind::broken_link:
        if (matches_any(entry.name, patterns)) {
          found.paths.push_back(joined_path(folder, entry.name));
        }
        break;
      // It may be an image or a folder of them: the walk cannot tell, and says so.
      case platform::FolderEntry::Kind::unknown:
        found.problems.push_back(shown(joined_path(folder, entry.name)) +
                                 ": FAILED: " + read_error_message(entry.error));
        break;
      case platform::FolderEntry::Kind::folder:
        walk_folder(joined_path(folder, entry.name), patterns, found);
        break;
      case platform::FolderEntry::Kind::linked_folder:
      case platform::FolderEntry::Kind::other: break;
    }
  }
}

}  // namespace

void find_images(const platform::NativeString& argument,
                 const std::vector<platform::NativeString>& patterns, FoundImages& found) {
  const std::vector<platform::NativeString> paths = platform::expand_wildcards(argument);
  if (paths.empty()) {
    found.problems.push_back(shown(argument) + ": FAILED: no file matches the wildcards");
  }
  for (const platform::NativeString& path : paths) {
    if (platform::is_folder(path)) {
      walk_folder(path, patterns, found);
    } else if (first_time(path, found)) {
      found.paths.push_back(path);
    }
  }
}

}  // namespace korvastel::list
