#include <windows.h>

#include <string>

#include "platform/replacing_file.h"
#include "platform/system_path_windows.h"

namespace korvastel::platform {

namespace {

// The handle that ReplacingFile, being the same on every system, keeps as an integer; it only
// names an object of the system, so the cast loses nothing the optimiser could use.
HANDLE handle_of(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

// The system's form of `path`, or the path as it is when it cannot be resolved (the call that
// takes it then fails with the reason).
std::wstring for_system(const std::wstring& path) {
  auto resolved = system_path(path);
  return std::holds_alternative<std::wstring>(resolved) ? std::get<std::wstring>(resolved) : path;
}

}  // namespace

std::variant<ReplacingFile, ErrorCode> ReplacingFile::create_beside(const NativeString& target) {
  const std::size_t name_start = target.find_last_of(L"/\\:") + 1;  // 0 when there is no folder
  const std::wstring lead =
      target.substr(0, name_start) + L"." + target.substr(name_start) + L".new-";
  for (unsigned attempt = 0;; ++attempt) {
    const std::wstring path =
        lead + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
    // CREATE_NEW: never a file that is there already.
    const HANDLE file = CreateFileW(for_system(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return ReplacingFile(reinterpret_cast<std::intptr_t>(file), path, target);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt == 100) {
      return static_cast<ErrorCode>(error);
    }
  }
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : handle_(other.handle_),
      path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      replaced_(other.replaced_) {
  other.handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

ReplacingFile::~ReplacingFile() {
  if (handle_of(handle_) != INVALID_HANDLE_VALUE) {
    CloseHandle(handle_of(handle_));
  }
  if (!replaced_ && !path_.empty()) {
    DeleteFileW(for_system(path_).c_str());
  }
}

ErrorCode ReplacingFile::write(std::string_view text) {
  while (!text.empty()) {
    const DWORD asked = text.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(text.size());
    DWORD written = 0;
    if (!WriteFile(handle_of(handle_), text.data(), asked, &written, nullptr)) {
      return static_cast<ErrorCode>(GetLastError());
    }
    text.remove_prefix(written);
  }
  return 0;
}

ErrorCode ReplacingFile::replace_target() {
  const HANDLE file = handle_of(handle_);
  handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
  if (!FlushFileBuffers(file)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    return static_cast<ErrorCode>(error);
  }
  CloseHandle(file);
  if (!MoveFileExW(for_system(path_).c_str(), for_system(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return static_cast<ErrorCode>(GetLastError());
  }
  replaced_ = true;
  return 0;
}

}  // namespace korvastel::platform
