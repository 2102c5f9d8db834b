// The platform layer on Windows: the arguments, opening the input, and the standard streams. Raw
// bytes go through the native file calls, which report the end of a file and a closed pipe as
// distinct statuses; a console is left to console_windows.cpp.
#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
// The status codes that WIN32_NO_STATUS kept out of windows.h.
#include <ntstatus.h>
#include <shellapi.h>
#include <winternl.h>

#include <algorithm>
#include <cwchar>
#include <limits>
#include <utility>

#include "platform/console_windows.h"
#include "platform/extended_length_path.h"
#include "platform/handle_transfer_windows.h"
#include "platform/out_of_memory.h"
#include "platform/platform.h"
#include "platform/system_path_windows.h"

// The native read and write calls; ntdll exports them, but the toolchain's headers leave them to
// the driver kit.
extern "C" {
NTSTATUS NTAPI NtReadFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc_routine, PVOID apc_context,
                          PIO_STATUS_BLOCK io_status, PVOID buffer, ULONG length,
                          PLARGE_INTEGER byte_offset, PULONG key);
NTSTATUS NTAPI NtWriteFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc_routine,
                           PVOID apc_context, PIO_STATUS_BLOCK io_status, PVOID buffer,
                           ULONG length, PLARGE_INTEGER byte_offset, PULONG key);
}

namespace korvastel::platform {

namespace {

// One native request moves at most this much: its length is 32-bit, every other length 64-bit.
constexpr std::uint64_t MAX_REQUEST = std::numeric_limits<ULONG>::max();

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;  // 7
// Windows has no interrupted calls of its own; the socket layer's code is the one that means it.
constexpr ErrorCode INTERRUPTED = WSAEINTR;

constexpr std::string_view STILL_PENDING =
    "fatal runtime error: I/O error: operation failed to complete synchronously\n";

[[noreturn]] void end_without_unwinding() {
  // What the __fastfail intrinsic compiles to, which this toolchain lacks: interrupt 0x29 with
  // the code in ECX ends the process at once, without unwinding and without any handler.
  __asm__ __volatile__("int $0x29" : : "c"(FAST_FAIL_FATAL_APP_EXIT) : "memory");
  __builtin_unreachable();
}

// The handle that InputSource, being the same on every system, keeps as an integer. A handle
// only names an object of the system, so the cast loses nothing the optimiser could use.
HANDLE handle_of(std::intptr_t stored) {
  return reinterpret_cast<HANDLE>(stored);  // NOLINT(performance-no-int-to-ptr)
}

// A standard handle as the system has it now: null when the process has none.
struct StandardHandle {
  HANDLE handle = nullptr;
  ErrorCode error = 0;  // why there is no handle
};
StandardHandle standard_handle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr) {
    return {nullptr, ERROR_INVALID_HANDLE};
  }
  if (handle == INVALID_HANDLE_VALUE) {
    return {nullptr, static_cast<ErrorCode>(GetLastError())};
  }
  return {handle, 0};
}

// A request the system reports as pending is waited for on its handle; one still pending after
// that cannot be made synchronous and ends the process.
NTSTATUS final_status(HANDLE handle, NTSTATUS status, const IO_STATUS_BLOCK& io_status) {
  if (status != STATUS_PENDING) {
    return status;
  }
  WaitForSingleObject(handle, INFINITE);
  // Written by the system behind the compiler's back.
  const NTSTATUS waited = *static_cast<const volatile NTSTATUS*>(&io_status.Status);
  if (waited == STATUS_PENDING) {
    fail_fast(STILL_PENDING);
  }
  return waited;
}

// Makes `request` again for as long as it reports an interruption, which says nothing about the
// handle or its data.
template <typename Request>
HandleTransfer unless_interrupted(const Request& request) {
  HandleTransfer transfer = request();
  while (transfer.error == INTERRUPTED) {
    transfer = request();
  }
  return transfer;
}

HandleTransfer read_raw(HANDLE handle, std::span<std::byte> buffer) {
  const auto length = static_cast<ULONG>(std::min<std::uint64_t>(buffer.size(), MAX_REQUEST));
  const HandleTransfer transfer = unless_interrupted([&]() -> HandleTransfer {
    IO_STATUS_BLOCK io_status{};
    io_status.Status = STATUS_PENDING;
    const NTSTATUS status = final_status(handle,
                                         NtReadFile(handle, nullptr, nullptr, nullptr, &io_status,
                                                    buffer.data(), length, nullptr, nullptr),
                                         io_status);
    if (status == STATUS_END_OF_FILE) {
      return {};
    }
    if (NT_SUCCESS(status)) {
      return {static_cast<std::size_t>(io_status.Information), 0};
    }
    return {0, static_cast<ErrorCode>(RtlNtStatusToDosError(status))};
  });
  switch (transfer.error) {
    // The writer of a pipe has closed: that is the pipe's end. An invalid handle is a standard
    // input the process never had, whose input is therefore empty.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_INVALID_HANDLE: return {};
    default: return transfer;
  }
}

HandleTransfer write_raw(HANDLE handle, std::span<const std::byte> bytes) {
  const auto length = static_cast<ULONG>(std::min<std::uint64_t>(bytes.size(), MAX_REQUEST));
  return unless_interrupted([&]() -> HandleTransfer {
    IO_STATUS_BLOCK io_status{};
    io_status.Status = STATUS_PENDING;
    // The call only reads the buffer, whatever its declaration says.
    const NTSTATUS status =
        final_status(handle,
                     NtWriteFile(handle, nullptr, nullptr, nullptr, &io_status,
                                 const_cast<std::byte*>(bytes.data()), length, nullptr, nullptr),
                     io_status);
    if (NT_SUCCESS(status)) {
      return {static_cast<std::size_t>(io_status.Information), 0};
    }
    return {0, static_cast<ErrorCode>(RtlNtStatusToDosError(status))};
  });
}

// One write request to the standard stream `which` as the process has it now: to the console's
// own call when it is one.
WriteOutcome write_once(DWORD which, std::span<const std::byte> bytes) {
  const StandardHandle stream = standard_handle(which);
  HandleTransfer transfer{0, stream.error};
  if (stream.handle != nullptr) {
    transfer = is_console(stream.handle) ? write_console(stream.handle, bytes)
                                         : write_raw(stream.handle, bytes);
  }
  if (transfer.error == ERROR_INVALID_HANDLE) {
    return {WriteOutcome::Status::no_output, 0, transfer.error};
  }
  if (transfer.error != 0) {
    return {WriteOutcome::Status::failed, 0, transfer.error};
  }
  return {WriteOutcome::Status::written, transfer.count, 0};
}

// The absolute form of `path`, resolved against the current folder, or the resolution's error.
std::variant<std::wstring, ErrorCode> absolute_path(const std::wstring& path) {
  std::wstring full_path;
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);  // terminator included
  for (;;) {
    if (size == 0) {
      return static_cast<ErrorCode>(GetLastError());
    }
    full_path.assign(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full_path.data(), nullptr);
    if (length == 0) {
      return static_cast<ErrorCode>(GetLastError());
    }
    if (length < size) {
      full_path.resize(length);
      return full_path;
    }
    size = length;  // the current folder changed in between and the answer grew
  }
}

}  // namespace

// A failed write on Windows is an error status, never a signal: nothing to set up.
void start_process() {}

std::vector<NativeString> arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) {
    // It fails only when it cannot allocate its copy of the command line.
    fail_out_of_memory((std::wcslen(GetCommandLineW()) + 1) * sizeof(wchar_t));
  }
  std::vector<NativeString> list(words, words + count);
  LocalFree(static_cast<HLOCAL>(words));
  if (list.empty()) {
    list.emplace_back(L"korvastel-hash");  // the program name is always there
  }
  return list;
}

InputSource InputSource::standard_input() {
  return InputSource(0, false);  // the handle is asked for afresh at every read
}

std::variant<std::wstring, ErrorCode> system_path(const std::wstring& path) {
  // The system resolves an empty path to nothing without saying why; opening it gives the
  // error that it names no file.
  if (path.empty() || is_verbatim_path(path)) {
    return path;
  }
  auto resolved = absolute_path(path);
  if (const auto* error = std::get_if<ErrorCode>(&resolved)) {
    return *error;
  }
  return extended_length_path(std::get<std::wstring>(resolved));
}

namespace {
// The file is read once from start to end; the cache can read ahead and drop what was read.
HANDLE open_for_reading(const std::wstring& full_path) {
  return CreateFileW(full_path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}
}  // namespace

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
  // The device name space names pipes, consoles and drivers, never an image in a folder; a
  // named pipe's server would see the open.
  if (path.starts_with(L"\\\\.\\") || path.starts_with(L"//./") ||
      path.starts_with(L"\\\\?\\GLOBALROOT")) {
    return NotOpened{Reason::not_a_file, 0, "a device"};
  }
  auto full_path = system_path(path);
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

WriteOutcome write_standard_output(std::span<const std::byte> bytes) {
  return write_once(STD_OUTPUT_HANDLE, bytes);
}

void write_standard_error(std::string_view text) {
  write_all(text_bytes(text),
            [](std::span<const std::byte> bytes) { return write_once(STD_ERROR_HANDLE, bytes); });
}

void fail_fast(std::string_view message) {
  write_standard_error(message);
  end_without_unwinding();
}

}  // namespace korvastel::platform
