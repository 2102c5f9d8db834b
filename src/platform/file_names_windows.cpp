// Folders and file names on Windows: the system's names are UTF-16, a list's UTF-8; the program,
// not the shell, expands wildcards.
#include <windows.h>

#include <cstring>
#include <memory>

#include "platform/extended_length_path.h"
#include "platform/file_names.h"
#include "platform/system_path_windows.h"
#include "platform/utf16_windows.h"

namespace korvastel::platform {

namespace {

struct SearchCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};
using Search = std::unique_ptr<std::remove_pointer_t<HANDLE>, SearchCloser>;

FolderEntry::Kind kind_of(const WIN32_FIND_DATAW& found) {
  const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (folder) {
    return link ? FolderEntry::Kind::linked_folder : FolderEntry::Kind::folder;
  }
  return FolderEntry::Kind::file;
}

// Every entry that `pattern` (a folder, a separator and a name that may hold wildcards) matches,
// or the error of the search. A pattern that matches nothing gives no entry.
std::variant<std::vector<FolderEntry>, ErrorCode> search(const std::wstring& pattern) {
  auto full_pattern = system_path_as_named(pattern);
  if (const auto* error = std::get_if<ErrorCode>(&full_pattern)) {
    return *error;
  }
  WIN32_FIND_DATAW found{};
  const Search handle(FindFirstFileExW(std::get<std::wstring>(full_pattern).c_str(),
                                       FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH));
  std::vector<FolderEntry> entries;
  if (handle.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      return entries;
    }
    return static_cast<ErrorCode>(error);
  }
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") {
      entries.push_back({name, kind_of(found)});
    }
  } while (FindNextFileW(handle.get(), &found));
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) {
    return static_cast<ErrorCode>(error);
  }
  return entries;
}

}  // namespace

std::variant<std::vector<FolderEntry>, ErrorCode> list_folder(const NativeString& path) {
  std::wstring pattern = path;
  if (!pattern.empty() && !is_separator(pattern.back())) {
    pattern += L'\\';
  }
  return search(pattern + L"*");
}

namespace {

std::optional<FileIdentity> identity_of_handle(HANDLE handle) {
  FILE_ID_INFO information{};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &information, sizeof information) == 0) {
    return std::nullopt;
  }
  std::uint64_t file = 0;  // the low half: a 64-bit ID, as NTFS gives, is the whole of it
  std::memcpy(&file, information.FileId.Identifier, sizeof file);
  // Wine cannot say which volume a handle it was given at the start is on, and says 0.
  return FileIdentity{information.VolumeSerialNumber, file, information.VolumeSerialNumber != 0};
}

}  // namespace

std::optional<FileIdentity> identity_of(const NativeString& path) {
  auto full_path = system_path_as_named(path);
  if (std::holds_alternative<ErrorCode>(full_path)) {
    return std::nullopt;
  }
  // No access asked: only what the file is; a folder opens only with backup semantics.
  HANDLE handle = CreateFileW(std::get<std::wstring>(full_path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  const std::optional<FileIdentity> identity = identity_of_handle(handle);
  CloseHandle(handle);
  return identity;
}

std::optional<FileIdentity> standard_output_identity() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE ||
      GetFileType(output) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  return identity_of_handle(output);
}

// A folder on Windows is held by its path: the search that lists it takes a path, and a step
// into a folder or out of one is a change of the path.
std::variant<OpenFolder, ErrorCode> OpenFolder::open(const NativeString& path) {
  return OpenFolder(-1, path);
}

std::variant<OpenFolder, ErrorCode> OpenFolder::enter(const NativeString& name) const {
  std::wstring path = path_;
  if (!path.empty() && !is_separator(path.back())) {
    path += L'\\';
  }
  return OpenFolder(-1, path + name);
}

std::variant<OpenFolder, ErrorCode> OpenFolder::leave() const {
  std::size_t end = path_.size();
  while (end > 0 && is_separator(path_[end - 1])) {
    --end;
  }
  while (end > 0 && !is_separator(path_[end - 1])) {
    --end;
  }
  if (end == 0) {
    return static_cast<ErrorCode>(ERROR_PATH_NOT_FOUND);
  }
  return OpenFolder(-1, path_.substr(0, end));
}

std::variant<std::vector<FolderEntry>, ErrorCode> OpenFolder::entries() const {
  return list_folder(path_);
}

std::optional<FileIdentity> OpenFolder::identity() const {
  return identity_of(path_);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  handle_ = other.handle_;
  path_ = std::move(other.path_);
  return *this;
}

OpenFolder::~OpenFolder() = default;

bool is_folder(const NativeString& path) {
  auto full_path = system_path_as_named(path);
  if (std::holds_alternative<ErrorCode>(full_path)) {
    return false;
  }
  const DWORD attributes = GetFileAttributesW(std::get<std::wstring>(full_path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

NativeString lasting_path(const NativeString& path) {
  if (path_lead(path).lead.size() != 2) {
    return path;
  }
  auto full_path = full_path_as_named(path);
  const auto* resolved = std::get_if<std::wstring>(&full_path);
  return resolved != nullptr ? *resolved : path;
}

bool is_rooted_path(const NativeString& path) {
  return (!path.empty() && is_separator(path.front())) || (path.size() >= 2 && path[1] == L':');
}

std::vector<NativeString> expand_wildcards(const NativeString& argument) {
  std::size_t name_start = argument.size();
  while (name_start > 0 && !is_separator(argument[name_start - 1]) &&
         argument[name_start - 1] != L':') {
    --name_start;
  }
  if (argument.find_first_of(L"*?", name_start) == std::wstring::npos) {
    return {argument};
  }
  auto found = search(argument);
  std::vector<NativeString> paths;
  if (const auto* entries = std::get_if<std::vector<FolderEntry>>(&found)) {
    for (const FolderEntry& entry : *entries) {
      paths.push_back(argument.substr(0, name_start) + entry.name);
    }
  }
  return paths;
}

std::optional<std::string> list_text_of(const NativeString& name) {
  std::string text;
  if (!append_utf8(name, text)) {
    return std::nullopt;
  }
  return text;
}

std::string shown_name(const NativeString& name) {
  if (name.empty()) {
    return {};
  }
  // Without WC_ERR_INVALID_CHARS an unpaired surrogate becomes U+FFFD.
  const int units = static_cast<int>(name.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, name.data(), units, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name.data(), units, text.data(), length, nullptr, nullptr);
  return text;
}

std::optional<NativeString> native_name(std::string_view list_text) {
  std::wstring name(list_text.size(), L'\0');  // one unit a byte always fits
  const Utf16Text converted = utf16_of(list_text, name);
  if (converted.error != 0) {
    return std::nullopt;
  }
  name.resize(converted.units.size());
  return name;
}

}  // namespace korvastel::platform
