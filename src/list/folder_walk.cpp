#include "list/folder_walk.h"

#include <optional>
#include <utility>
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

using platform::FolderEntry;
using platform::OpenFolder;

// A folder under way: its entries, the next to take, and where its path ends in the walk's path.
struct Level {
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
  std::size_t path_end = 0;
  std::optional<platform::FileIdentity> identity;
};

// The walk holds one folder open and one path, growing and shrinking with it, so that its time
// and memory grow with the folders and their depth, not with the depth's square.
class Walk {
public:
  Walk(const std::vector<platform::NativeString>& patterns, FoundImages& found)
      : patterns_(patterns), found_(found) {}

  void run(const platform::NativeString& root) {
    path_ = root;
    auto opened = OpenFolder::open(root);
    if (const auto* error = std::get_if<platform::ErrorCode>(&opened)) {
      fail_folder(*error);
      return;
    }
    folder_.emplace(std::move(std::get<OpenFolder>(opened)));
    begin_level();
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.next == level.entries.size()) {
        levels_.pop_back();
        if (!levels_.empty()) {
          back_to_parent();
        }
        continue;
      }
      const FolderEntry entry = std::move(level.entries[level.next++]);
      take(entry);
    }
  }

private:
  void fail_folder(platform::ErrorCode error) {
    found_.problems.push_back(shown(path_) + ": FAILED: " + folder_error_message(error));
  }

  // Lists the folder held, unless it was walked already; its path is `path_`.
  void begin_level() {
    const std::optional<platform::FileIdentity> identity = folder_->identity();
    if (identity && !found_.taken.insert(*identity).second) {
      return;
    }
    auto listed = folder_->entries();
    if (const auto* error = std::get_if<platform::ErrorCode>(&listed)) {
      fail_folder(*error);
      return;
    }
    levels_.push_back(
        {std::move(std::get<std::vector<FolderEntry>>(listed)), 0, path_.size(), identity});
  }

  void take(const FolderEntry& entry) {
    switch (entry.kind) {
      // A link whose target is gone is opened as an image would be, and fails saying so.
      case FolderEntry::Kind::file:
      case FolderEntry::Kind::broken_link:
        if (matches_any(entry.name, patterns_)) {
          found_.paths.push_back(joined_path(path_, entry.name));
        }
        break;
      // It may be an image or a folder of them: the walk cannot tell, and says so.
      case FolderEntry::Kind::unknown:
        found_.problems.push_back(shown(joined_path(path_, entry.name)) +
                                  ": FAILED: " + read_error_message(entry.error));
        break;
      case FolderEntry::Kind::folder: into(entry.name); break;
      case FolderEntry::Kind::linked_folder:
      case FolderEntry::Kind::other: break;
    }
  }

  void into(const platform::NativeString& name) {
    const std::size_t parent_end = path_.size();
    append_name(path_, name);
    auto entered = folder_->enter(name);
    if (const auto* error = std::get_if<platform::ErrorCode>(&entered)) {
      fail_folder(*error);
      path_.resize(parent_end);
      return;
    }
    OpenFolder parent = std::move(*folder_);
    folder_.emplace(std::move(std::get<OpenFolder>(entered)));
    const std::size_t depth = levels_.size();
    begin_level();
    if (levels_.size() == depth) {  // not walked: back at once, to the folder still at hand
      folder_.emplace(std::move(parent));
      path_.resize(parent_end);
    }
  }

  // Back from a folder walked whole to the one that holds it, found from the folder itself; by
  // its path when that is no longer the same folder (moved meanwhile).
  void back_to_parent() {
    const Level& parent = levels_.back();
    path_.resize(parent.path_end);
    auto up = folder_->leave();
    auto* reached = std::get_if<OpenFolder>(&up);
    if (reached == nullptr || reached->identity() != parent.identity) {
      up = OpenFolder::open(path_);
      reached = std::get_if<OpenFolder>(&up);
    }
    if (reached == nullptr) {
      fail_folder(std::get<platform::ErrorCode>(up));
      levels_.pop_back();  // its other entries cannot be reached
      if (!levels_.empty()) {
        back_to_parent();
      }
      return;
    }
    folder_.emplace(std::move(*reached));
  }

  const std::vector<platform::NativeString>& patterns_;
  FoundImages& found_;
  std::optional<OpenFolder> folder_;
  platform::NativeString path_;
  std::vector<Level> levels_;
};

}  // namespace

void find_images(const platform::NativeString& argument,
                 const std::vector<platform::NativeString>& patterns, FoundImages& found) {
  const std::vector<platform::NativeString> paths = platform::expand_wildcards(argument);
  if (paths.empty()) {
    found.problems.push_back(shown(argument) + ": FAILED: no file matches the wildcards");
  }
  for (const platform::NativeString& path : paths) {
    if (platform::is_folder(path)) {
      Walk(patterns, found).run(path);
    } else if (first_time(path, found)) {
      found.paths.push_back(path);
    }
  }
}

}  // namespace korvastel::list
