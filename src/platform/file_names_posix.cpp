// Folders and file names on Linux and other POSIX systems: names are bytes, kept as they are.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/file_names.h"
#include "platform/long_path_posix.h"

namespace korvastel::platform {

namespace {

FolderEntry::Kind kind_at(int folder, const char* name) {
  struct stat status {};
  if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return FolderEntry::Kind::other;
  }
  const bool link = S_ISLNK(status.st_mode);
  if (link && ::fstatat(folder, name, &status, 0) != 0) {
    return FolderEntry::Kind::other;  // a link that leads nowhere
  }
  if (S_ISDIR(status.st_mode)) {
    return link ? FolderEntry::Kind::linked_folder : FolderEntry::Kind::folder;
  }
  if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) {
    return FolderEntry::Kind::file;
  }
  return FolderEntry::Kind::other;
}

struct FolderCloser {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

}  // namespace

std::variant<std::vector<FolderEntry>, ErrorCode> list_folder(const NativeString& path) {
  const int descriptor = open_folder_for_listing(path);
  if (descriptor < 0) {
    return errno;
  }
  const std::unique_ptr<DIR, FolderCloser> folder(::fdopendir(descriptor));
  if (!folder) {
    const int error = errno;
    ::close(descriptor);
    return error;
  }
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
    entries.push_back({std::string(name), kind_at(descriptor, entry->d_name)});
  }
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
