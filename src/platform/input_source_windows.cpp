// Opening and reading the input on Windows. A console is read through its own calls
// (console_windows.cpp), anything else through the raw file calls.
#include <windows.h>

#include <utility>

#include "platform/console_windows.h"
#include "platform/handle_transfer_windows.h"
#include "platform/input_source.h"
#include "platform/standard_handle_windows.h"
#include "platform/system_path_windows.h"

namespace korvastel::platform {

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;  // 7

// The handle that InputSource, being the same on every system, keeps as an integer. A handle
// only names an object of the system, so the cast loses nothing the optimiser could use.
HANDLE handle_of(std::intptr_t stored) {
  return reinterpret_cast<HANDLE>(stored);  // NOLINT(performance-no-int-to-ptr)
}

// The file is read once from start to end; the cache can read ahead and drop what was read.
HANDLE open_for_reading(const std::wstring& full_path) {
  return CreateFileW(full_path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

}  // namespace

InputSource InputSource::standard_input() {
  InputSource source(0, false);  // the handle is asked for afresh at every read
  // A socket is a pipe to GetFileType, but no named pipe (an anonymous pipe is one); whether it
  // keeps message boundaries would take the socket library to find out, so every socket is read
  // a whole message's length at a time.
  const StandardHandle input = standard_handle(STD_INPUT_HANDLE);
  source.in_messages_ = input.handle != nullptr && GetFileType(input.handle) == FILE_TYPE_PIPE &&
                        GetNamedPipeInfo(input.handle, nullptr, nullptr, nullptr, nullptr) == FALSE;
  return source;
}

std::variant<InputSource, ErrorCode> InputSource::open_file(const NativeString& path) {
  auto full_path = system_path(path);
  if (const auto* error = std::get_if<ErrorCode>(&full_path)) {
    return *error;
  }
  const HANDLE file = open_for_reading(std::get<std::wstring>(full_path));
  if (file == INVALID_HANDLE_VALUE) {
    return static_cast<ErrorCode>(GetLastError());
  }
  return InputSource(reinterpret_cast<std::intptr_t>(file), true);
}

std::variant<InputSource, InputSource::NotOpened> InputSource::open_image(
    const NativeString& path) {
  using Reason = NotOpened::Reason;
  // The device name space names pipes, consoles and devices, never an image in a folder; a
  // named pipe's server would see the open.
  if (path.starts_with(L"\\\\.\\") || path.starts_with(L"//./") ||
      path.starts_with(L"\\\\?\\GLOBALROOT")) {
    return NotOpened{Reason::not_a_file, 0, "a device"};
  }
  auto full_path = system_path_as_named(path);
  if (const auto* error = std::get_if<ErrorCode>(&full_path)) {
    return NotOpened{Reason::failed, *error};
  }
  const std::wstring& name = std::get<std::wstring>(full_path);
  // Looked at first: only a name the system cannot find is missing. A link is looked at itself,
  // so one whose target is gone exists and fails at the open.
  if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const auto error = static_cast<ErrorCode>(GetLastError());
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return NotOpened{missing ? Reason::missing : Reason::failed, error};
  }
  const HANDLE file = open_for_reading(name);
  if (file == INVALID_HANDLE_VALUE) {
    return NotOpened{Reason::failed, static_cast<ErrorCode>(GetLastError())};
  }
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK) {
    CloseHandle(file);
    return NotOpened{Reason::not_a_file, 0,
                     type == FILE_TYPE_PIPE   ? "a pipe"
                     : type == FILE_TYPE_CHAR ? "a character device"
                                              : "a device"};
  }
  return InputSource(reinterpret_cast<std::intptr_t>(file), true);
}

InputSource::InputSource(InputSource&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)),
      owned_(std::exchange(other.owned_, false)),
      in_messages_(other.in_messages_) {}

InputSource::~InputSource() {
  if (owned_) {
    CloseHandle(handle_of(handle_));
  }
}

void InputSource::fit_pipe_to(std::size_t /*read_size*/) {
  // A pipe's size is its creator's choice on Windows.
}

InputSource::ReadOutcome InputSource::read(std::span<std::byte> buffer) {
  HANDLE handle = handle_of(handle_);
  if (!owned_) {
    const StandardHandle input = standard_handle(STD_INPUT_HANDLE);
    if (input.handle == nullptr) {
      // No standard input reads as an invalid handle, which ends the input.
      return input.error == ERROR_INVALID_HANDLE ? ReadOutcome{} : ReadOutcome{0, input.error};
    }
    if (console_input_pending() || is_console(input.handle)) {
      return read_console(input.handle, buffer);
    }
    handle = input.handle;
  }
  const HandleTransfer transfer = read_raw(handle, buffer);
  return {transfer.count, transfer.error};
}

}  // namespace korvastel::platform
