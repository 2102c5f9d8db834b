// Folders and file names for the collection program: what a folder holds, names as UTF-8 text,
// and the arguments that name many files at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "platform/error_text.h"
#include "platform/native_string.h"

namespace korvastel::platform {

// The separator the system's own paths use between folder and name.
#ifdef _WIN32
inline constexpr char PATH_SEPARATOR = '\\';
#else
inline constexpr char PATH_SEPARATOR = '/';
#endif

// Whether `c` ends a folder's name in a path: '/' everywhere, and the system's own separator.
inline constexpr bool is_separator(NativeString::value_type c) {
  return c == '/' || c == static_cast<NativeString::value_type>(PATH_SEPARATOR);
}

// `c` with an ASCII capital letter made small, for names and drive letters compared without
// regard to case; any other character as it is.
inline constexpr NativeString::value_type ascii_lower(NativeString::value_type c) {
  return c >= 'A' && c <= 'Z' ? static_cast<NativeString::value_type>(c - 'A' + 'a') : c;
}

// A name or path written in ASCII, in the system's form (test names, fixed names like "-").
inline NativeString native_ascii(std::string_view ascii) {
  return {ascii.begin(), ascii.end()};
}

struct FolderEntry {
  enum class Kind {
    file,           // a regular file, or a symbolic link to one
    folder,         // a folder of its own, to be walked
    linked_folder,  // a symbolic link (a junction, on Windows) to a folder: never walked
    broken_link,    // a symbolic link whose target is gone or cannot be looked at
    unknown,        // what it is could not be looked at (`error` says why)
    other,          // a FIFO, a socket or a device, never opened from a walk
  };
  NativeString name;  // the entry's name alone
  Kind kind = Kind::other;
  ErrorCode error = 0;
};

// Every entry of the folder at `path` but "." and "..", in the order the system gives them, or
// the error that stopped the listing. A path too long for one system call is listed like any.
std::variant<std::vector<FolderEntry>, ErrorCode> list_folder(const NativeString& path);

// What tells one file from another, whatever it is named: its device and inode (on Windows its
// volume and file ID).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool device_known = true;  // false where the system could not say (Wine, for a handle given)
  bool operator==(const FileIdentity&) const = default;
  bool operator<(const FileIdentity& other) const {
    return std::tie(device, file, device_known) <
           std::tie(other.device, other.file, other.device_known);
  }
};

// Whether `a` and `b` are the same file: the same file on the same device, or on a device one of
// them could not name.
inline bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.file == b.file && (a.device == b.device || !a.device_known || !b.device_known);
}

// The identity of what `path` names, a link followed; nothing when it cannot be looked at.
std::optional<FileIdentity> identity_of(const NativeString& path);

// The identity of the standard output when it is a file a folder may hold (not a terminal, a
// pipe or a device); nothing otherwise.
std::optional<FileIdentity> standard_output_identity();

// A folder held open by a walk: each step goes from the folder held, into one of its folders or
// back to the folder that holds it, so that a step costs the same at any depth and one folder is
// held however deep the walk goes.
class OpenFolder {
public:
  // The folder at `path`, whatever the path's length.
  static std::variant<OpenFolder, ErrorCode> open(const NativeString& path);
  // Its folder `name`, as its listing named it; never through a symbolic link.
  std::variant<OpenFolder, ErrorCode> enter(const NativeString& name) const;
  // The folder that holds it.
  std::variant<OpenFolder, ErrorCode> leave() const;
  // Every entry but "." and "..", in the order the system gives them.
  std::variant<std::vector<FolderEntry>, ErrorCode> entries() const;
  std::optional<FileIdentity> identity() const;

  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();

private:
  OpenFolder(std::intptr_t handle, NativeString path) : handle_(handle), path_(std::move(path)) {}
  std::intptr_t handle_;  // the folder's descriptor, on POSIX systems
  NativeString path_;     // the folder's path, on Windows, which opens nothing to list it
};

// Whether `path` names a folder (a link to one included), whatever the path's length; false
// when it cannot be looked at.
bool is_folder(const NativeString& path);

// `path` as a list may hold it for later: on Windows a drive-relative path ("C:name"), which hangs
// on that drive's current folder, made absolute; any other path as it is.
NativeString lasting_path(const NativeString& path);

// Whether `path` is absolute, or otherwise tied to a root or drive of its own, so that it may
// not be joined onto another folder.
bool is_rooted_path(const NativeString& path);

// The names that `argument` stands for: on Windows, where the program and not the shell expands
// wildcards, every entry that matches a * or ? in its last component (none when nothing
// matches); elsewhere `argument` itself.
std::vector<NativeString> expand_wildcards(const NativeString& argument);

// `name` as UTF-8, as a list holds it: Linux keeps its bytes as they are; Windows converts from
// UTF-16, and a name that is not valid UTF-16 (an unpaired surrogate) has no such form.
std::optional<std::string> list_text_of(const NativeString& name);

// `name` with what cannot be shown replaced, for a message about it (Windows: U+FFFD for an
// unpaired surrogate).
std::string shown_name(const NativeString& name);

// The system's form of a name a list holds; nothing when it has none (Windows: not UTF-8).
std::optional<NativeString> native_name(std::string_view list_text);

}  // namespace korvastel::platform
