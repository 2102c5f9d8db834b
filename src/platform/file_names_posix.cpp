// Folders and file names on Linux and other POSIX systems: names are bytes, kept as they are.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "platform/descriptors_posix.h"
#include "platform/file_names.h"
#include "platform/long_path_posix.h"

namespace korvastel::platform {

namespace {

// What the entry `name` of `folder` is; `type` is what the listing said of it, which a folder
// without search right still gives where a closer look fails.
FolderEntry kind_at(int folder, const char* name, unsigned char type) {
  using Kind = FolderEntry::Kind;
  struct stat status {};
  if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    const int error = errno;
    // A folder is walked, whose listing then names the error; a file is opened, likewise.
    if (type == DT_DIR) {
      return {name, Kind::folder};
    }
    return {name, type == DT_REG ? Kind::file : Kind::unknown, error};
  }
  const bool link = S_ISLNK(status.st_mode);
  if (link && ::fstatat(folder, name, &status, 0) != 0) {
    return {name, Kind::broken_link, errno};
  }
  if (S_ISDIR(status.st_mode)) {
    return {name, link ? Kind::linked_folder : Kind::folder};
  }
  // A block device is a disc image only when named on its own: a walk leaves devices out.
  return {name, S_ISREG(status.st_mode) ? Kind::file : Kind::other};
}

struct FolderCloser {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

std::variant<OpenFolder, ErrorCode> OpenFolder::open(const NativeString& path) {
  const int descriptor = open_folder_for_listing(path);
  if (descriptor < 0) {
    return errno;
  }
  return OpenFolder(descriptor, {});
}

std::variant<OpenFolder, ErrorCode> OpenFolder::enter(const NativeString& name) const {
  const int descriptor =
      open_at(static_cast<int>(handle_), name.c_str(), FOLDER_FLAGS | O_NOFOLLOW);
  if (descriptor < 0) {
    return errno;
  }
  return OpenFolder(descriptor, {});
}

std::variant<OpenFolder, ErrorCode> OpenFolder::leave() const {
  const int descriptor = open_at(static_cast<int>(handle_), "..", FOLDER_FLAGS);
  if (descriptor < 0) {
    return errno;
  }
  return OpenFolder(descriptor, {});
}

std::variant<std::vector<FolderEntry>, ErrorCode> OpenFolder::entries() const {
  // A copy of the descriptor, which the listing takes; not "." opened from it, which a folder
  // that may be listed but not searched refuses.
  const int descriptor = copy_above_standard_streams(static_cast<int>(handle_));
  if (descriptor < 0) {
    return errno;
  }
  const std::unique_ptr<DIR, FolderCloser> folder(::fdopendir(descriptor));
  if (!folder) {
    const int error = errno;
    ::close(descriptor);
    return error;
  }
  ::rewinddir(folder.get());  // the copy shares its position with the folder's descriptor
  std::vector<FolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder.get());
    if (entry == nullptr) {
      if (errno != 0) {
        return errno;
      }
      return entries;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    entries.push_back(kind_at(descriptor, entry->d_name, entry->d_type));
  }
}

std::optional<FileIdentity> OpenFolder::identity() const {
  struct stat status {};
  if (::fstat(static_cast<int>(handle_), &status) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) {
      ::close(static_cast<int>(handle_));
    }
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

OpenFolder::~OpenFolder() {
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
  }
}

std::variant<std::vector<FolderEntry>, ErrorCode> list_folder(const NativeString& path) {
  auto folder = OpenFolder::open(path);
  if (const auto* error = std::get_if<ErrorCode>(&folder)) {
    return *error;
  }
  return std::get<OpenFolder>(folder).entries();
}

namespace {

FileIdentity identity(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

std::optional<FileIdentity> identity_of(const NativeString& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    return identity(status);
  }
  if (errno != ENAMETOOLONG) {
    return std::nullopt;
  }
  const PathEnd end = open_folder_of_last_component(path);
  if (end.folder < 0 && end.folder != AT_FDCWD) {
    return std::nullopt;
  }
  const int looked = ::fstatat(end.folder, end.name.c_str(), &status, 0);
  close_folder(end.folder);
  return looked == 0 ? std::optional(identity(status)) : std::nullopt;
}

std::optional<FileIdentity> standard_output_identity() {
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return identity(status);
}

bool is_folder(const NativeString& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    return S_ISDIR(status.st_mode);
  }
  if (errno != ENAMETOOLONG) {
    return false;
  }
  const int folder = open_folder_for_listing(path);
  if (folder < 0) {
    return false;
  }
  ::close(folder);
  return true;
}

NativeString lasting_path(const NativeString& path) {
  return path;
}

bool is_rooted_path(const NativeString& path) {
  return path.starts_with('/');
}

std::vector<NativeString> expand_wildcards(const NativeString& argument) {
  return {argument};  // the shell has expanded what it was asked to
}

std::optional<std::string> list_text_of(const NativeString& name) {
  return name;
}

std::string shown_name(const NativeString& name) {
  return name;
}

std::optional<NativeString> native_name(std::string_view list_text) {
  return NativeString(list_text);
}

}  // namespace korvastel::platform
