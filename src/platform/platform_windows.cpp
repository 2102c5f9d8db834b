// The platform layer on Windows. Raw bytes go through the native file calls, which report the
// end of a file and a closed pipe as distinct statuses; console text goes through the console's
// own UTF-16 calls, so that what the user types and sees does not depend on the code page.
#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
// ntstatus.h gives the status codes that WIN32_NO_STATUS kept out of windows.h.
#include <cxxabi.h>
#include <ntstatus.h>
#include <shellapi.h>
#include <winternl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <memory>
#include <utility>

#include "platform/console_text.h"
#include "platform/extended_length_path.h"
#include "platform/platform.h"
#include "platform/utf16_windows.h"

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

std::vector<NativeString> g_arguments;

// One native request moves at most this much: its length is 32-bit, every other length 64-bit.
constexpr std::uint64_t MAX_REQUEST = std::numeric_limits<ULONG>::max();
// Units asked of the console per read, and UTF-8 bytes handed to it per write.
constexpr DWORD CONSOLE_READ_UNITS = 4096;
constexpr std::size_t CONSOLE_WRITE_BYTES = std::size_t{16} * 1024;

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;  // 7
// Windows has no interrupted calls of its own; the socket layer's code is the one that means it.
constexpr ErrorCode INTERRUPTED = WSAEINTR;

constexpr std::string_view STILL_PENDING =
    "fatal runtime error: I/O error: operation failed to complete synchronously\n";

// What console reads produced and the caller's buffer could not take yet, and what joins
// surrogate pairs across reads. Standard input is one per process, so this is too.
struct ConsoleInput {
  ConsoleInputJoiner joiner;
  std::string pending;
};
ConsoleInput g_console_input;

[[noreturn]] void fast_fail() {
  // What the __fastfail intrinsic compiles to, which this toolchain lacks: interrupt 0x29 with
  // the code in ECX ends the process at once, without unwinding and without any handler.
  __asm__ __volatile__("int $0x29" : : "c"(FAST_FAIL_FATAL_APP_EXIT) : "memory");
  __builtin_unreachable();
}

std::string utf8_of(std::wstring_view text) {
  std::string bytes;
  append_utf8(text, bytes);
  return bytes;
}

// The handle that InputSource, being the same on every system, keeps as an integer. A handle
// only names an object of the system, so the cast loses nothing the optimiser could use.
HANDLE handle_of(std::intptr_t stored) {
  return reinterpret_cast<HANDLE>(stored);  // NOLINT(performance-no-int-to-ptr)
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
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

struct RawTransfer {
  std::size_t count = 0;
  ErrorCode error = 0;  // 0 with count 0: the end of the input
};

// Makes `request` again for as long as it reports an interruption, which says nothing about the
// handle or its data.
template <typename Request>
RawTransfer unless_interrupted(const Request& request) {
  RawTransfer transfer = request();
  while (transfer.error == INTERRUPTED) {
    transfer = request();
  }
  return transfer;
}

RawTransfer read_raw(HANDLE handle, std::span<std::byte> buffer) {
  const auto length = static_cast<ULONG>(std::min<std::uint64_t>(buffer.size(), MAX_REQUEST));
  const RawTransfer transfer = unless_interrupted([&]() -> RawTransfer {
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

RawTransfer write_raw(HANDLE handle, std::span<const std::byte> bytes) {
  const auto length = static_cast<ULONG>(std::min<std::uint64_t>(bytes.size(), MAX_REQUEST));
  return unless_interrupted([&]() -> RawTransfer {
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

// Console output is UTF-16, converted in storage on the stack: the out-of-memory message comes
// this way. The count that comes back is mapped onto the bytes it covers.
RawTransfer write_console(HANDLE handle, std::span<const std::byte> bytes) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string_view text =
      all.substr(0, complete_utf8_prefix_length(all, CONSOLE_WRITE_BYTES));
  if (text.empty()) {
    return {};
  }
  std::array<wchar_t, CONSOLE_WRITE_BYTES> storage;  // one unit per byte fits; filled there
  const Utf16Text wide = utf16_of(text, storage);
  if (wide.error != 0) {
    return {0, wide.error};
  }
  DWORD written = 0;
  if (WriteConsoleW(handle, wide.units.data(), static_cast<DWORD>(wide.units.size()), &written,
                    nullptr) == 0) {
    return {0, static_cast<ErrorCode>(GetLastError())};
  }
  return {utf8_length_of_utf16_prefix(text, written), 0};
}

RawTransfer write_to(HANDLE handle, std::span<const std::byte> bytes) {
  return is_console(handle) ? write_console(handle, bytes) : write_raw(handle, bytes);
}

// Units typed at the console, as many as one read takes.
RawTransfer read_console_units(HANDLE handle, std::span<char16_t> units) {
  return unless_interrupted([&]() -> RawTransfer {
    // Ctrl+Z hands the text over at once, as the end of a line does, so that typing it at the
    // start of a read ends the input.
    CONSOLE_READCONSOLE_CONTROL control{};
    control.nLength = sizeof control;
    control.dwCtrlWakeupMask = 1UL << CTRL_Z;
    DWORD count = 0;
    if (ReadConsoleW(handle, units.data(), static_cast<DWORD>(units.size()), &count, &control) ==
        0) {
      const auto error = static_cast<ErrorCode>(GetLastError());
      // Ctrl+C and Ctrl+Break abort the read; whether the process ends is their handler's
      // choice, so for the input this is only an interruption.
      return {0, error == ERROR_OPERATION_ABORTED ? INTERRUPTED : error};
    }
    return {count, 0};
  });
}

// Typed text, converted to UTF-8; what does not fit the caller's buffer waits for the next read.
InputSource::ReadOutcome read_console(HANDLE handle, std::span<std::byte> buffer) {
  while (g_console_input.pending.empty()) {
    std::array<char16_t, CONSOLE_READ_UNITS> units{};
    const RawTransfer read = read_console_units(handle, units);
    if (read.error == ERROR_INVALID_HANDLE) {
      return {};
    }
    if (read.error != 0) {
      return {0, read.error};
    }
    const ConsoleInputJoiner::Step step =
        g_console_input.joiner.join(std::u16string_view(units.data(), read.count));
    if (step.ended) {
      return step.unpaired_surrogate ? InputSource::ReadOutcome{0, 0, UNPAIRED_SURROGATE_TEXT}
                                     : InputSource::ReadOutcome{};
    }
    // Both are UTF-16 units on Windows.
    const std::wstring_view text(reinterpret_cast<const wchar_t*>(step.units.data()),
                                 step.units.size());
    if (step.unpaired_surrogate || !append_utf8(text, g_console_input.pending)) {
      return {0, 0, UNPAIRED_SURROGATE_TEXT};
    }
  }
  const std::size_t count = std::min(buffer.size(), g_console_input.pending.size());
  std::copy_n(reinterpret_cast<const std::byte*>(g_console_input.pending.data()), count,
              buffer.data());
  g_console_input.pending.erase(0, count);
  return {count, 0};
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

std::wstring module_file_name(HMODULE module) {
  std::array<wchar_t, MAX_PATH> name{};
  const DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
  std::wstring_view path(name.data(), length);
  const std::size_t slash = path.find_last_of(L"\\/");
  return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

// The exported name of the function of `module` that starts at `rva`, if any. The executable
// exports its own functions, and only those, so that a trace can name them; a frame is named
// only when the function that holds it starts exactly at an export, so a frame in a function
// without one (the runtimes', a part moved out of line) is never given its neighbour's name.
std::string export_starting_at(HMODULE module, DWORD rva) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.VirtualAddress == 0 || directory.Size == 0) {
    return "";
  }
  const auto* exports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    if (functions[ordinals[i]] != rva) {
      continue;
    }
    const char* name = reinterpret_cast<const char*>(base + names[i]);
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? demangled.get() : name;
  }
  return "";
}

// The name of the function that `frame`, a return address, returns into, if its module exports
// one for it. The unwind table gives the bounds of every function of a 64-bit module.
std::string function_name_at(HMODULE module, void* frame) {
  DWORD64 image_base = 0;
  // A call can be a function's last instruction; the byte before its return address is still
  // inside the function.
  const RUNTIME_FUNCTION* function =
      RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(frame) - 1, &image_base, nullptr);
  if (function == nullptr || image_base != reinterpret_cast<DWORD64>(module)) {
    return "";
  }
  return export_starting_at(module, function->BeginAddress);
}

}  // namespace

void start_process(int /*argc*/, char** /*argv*/) {
  // The C runtime's argv went through the code page; the command line itself is UTF-16 and
  // keeps every path exactly as typed.
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) {
    // It fails only when it cannot allocate its copy of the command line.
    fail_out_of_memory((std::wcslen(GetCommandLineW()) + 1) * sizeof(wchar_t));
  }
  g_arguments.assign(words, words + count);
  LocalFree(static_cast<HLOCAL>(words));
  if (g_arguments.empty()) {
    g_arguments.emplace_back(L"korvastel-hash");  // the program name is always there
  }
}

std::vector<NativeString> argument_list() {
  return g_arguments;
}

SystemMessage system_message(ErrorCode code) {
  std::array<wchar_t, 2048> buffer{};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(code), LANG_SYSTEM_DEFAULT,
                                      buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  if (length == 0) {
    return {"FormatMessageW() returned error " + std::to_string(GetLastError()), false};
  }
  std::wstring_view text(buffer.data(), length);
  while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back())) != 0) {
    text.remove_suffix(1);
  }
  std::string message;
  if (!append_utf8(text, message)) {
    return {"FormatMessageW() returned invalid UTF-16", false};
  }
  return {message, true};
}

std::string_view error_category(ErrorCode code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return "not found";
    case ERROR_ACCESS_DENIED: return "permission denied";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return "broken pipe";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "resource busy";
    case ERROR_DIRECTORY: return "not a directory";
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE: return "invalid filename";
    case ERROR_CANT_RESOLVE_FILENAME: return "filesystem loop";
    case ERROR_INVALID_PARAMETER: return "invalid input";
    case ERROR_NO_UNICODE_TRANSLATION: return "invalid data";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "no storage space";
    case ERROR_FILE_TOO_LARGE: return "file too large";
    case ERROR_WRITE_PROTECT: return "read-only filesystem";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "out of memory";
    case ERROR_BUSY: return "resource busy";
    case WSAEINTR: return "operation interrupted";
    case ERROR_TIMEOUT:
    case WAIT_TIMEOUT: return "timed out";
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST: return "no such device";
    case ERROR_CRC:
    case ERROR_IO_DEVICE: return "input/output error";
    case ERROR_INVALID_FUNCTION: return "unsupported";
    default: return "uncategorized";
  }
}

InputSource InputSource::standard_input() {
  return InputSource(0, false);  // the handle is asked for afresh at every read
}

std::variant<InputSource, ErrorCode> InputSource::open_file(const NativeString& path) {
  std::wstring full_path = path;
  // The system resolves an empty path to nothing without saying why; opening it gives the
  // error that it names no file.
  if (!path.empty() && !is_verbatim_path(path)) {
    auto resolved = absolute_path(path);
    if (const auto* error = std::get_if<ErrorCode>(&resolved)) {
      return *error;
    }
    full_path = extended_length_path(std::get<std::wstring>(resolved));
  }
  // The file is read once from start to end; the cache can read ahead and drop what was read.
  const HANDLE file = CreateFileW(full_path.c_str(), GENERIC_READ, SHARE_ALL, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return static_cast<ErrorCode>(GetLastError());
  }
  return InputSource(reinterpret_cast<std::intptr_t>(file), true);
}

InputSource::InputSource(InputSource&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), owned_(std::exchange(other.owned_, false)) {}

InputSource::~InputSource() {
  close();
}

void InputSource::close() {
  if (owned_) {
    CloseHandle(handle_of(handle_));
  }
  handle_ = 0;
  owned_ = false;
}

InputSource::ReadOutcome InputSource::read(std::span<std::byte> buffer) {
  HANDLE handle = handle_of(handle_);
  if (!owned_) {
    const StandardHandle input = standard_handle(STD_INPUT_HANDLE);
    if (input.handle == nullptr) {
      // No standard input reads as an invalid handle, which ends the input.
      return input.error == ERROR_INVALID_HANDLE ? ReadOutcome{} : ReadOutcome{0, input.error};
    }
    if (!g_console_input.pending.empty() || is_console(input.handle)) {
      return read_console(input.handle, buffer);
    }
    handle = input.handle;
  }
  const RawTransfer transfer = read_raw(handle, buffer);
  return {transfer.count, transfer.error};
}

WriteOutcome write_standard_output(std::span<const std::byte> bytes) {
  const StandardHandle output = standard_handle(STD_OUTPUT_HANDLE);
  const RawTransfer transfer =
      output.handle == nullptr ? RawTransfer{0, output.error} : write_to(output.handle, bytes);
  if (transfer.error == ERROR_INVALID_HANDLE) {
    return {WriteOutcome::Status::invalid_handle, 0, transfer.error};
  }
  if (transfer.error != 0) {
    return {WriteOutcome::Status::failed, 0, transfer.error};
  }
  return {WriteOutcome::Status::written, transfer.count, 0};
}

void write_standard_error(std::string_view text) {
  while (!text.empty()) {
    const StandardHandle error = standard_handle(STD_ERROR_HANDLE);
    if (error.handle == nullptr) {
      return;
    }
    const RawTransfer transfer = write_to(error.handle, text_bytes(text));
    if (transfer.error != 0 || transfer.count == 0) {
      return;
    }
    text.remove_prefix(transfer.count);
  }
}

void fail_fast(std::string_view message) {
  write_standard_error(message);
  fast_fail();
}

std::vector<void*> capture_call_trace() {
  // Older systems refuse more than 62 frames in one call.
  std::array<void*, 62> frames{};
  const USHORT count =
      RtlCaptureStackBackTrace(1, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
  // Wine walks on past the thread's start into a null frame; nothing after one is real.
  const auto end = std::find(frames.begin(), frames.begin() + count, nullptr);
  return std::vector<void*>(frames.begin(), end);
}

std::vector<std::string> describe_call_trace(const std::vector<void*>& frames) {
  std::vector<std::string> lines;
  for (void* frame : frames) {
    std::array<char, 32> address{};
    std::snprintf(address.data(), address.size(), "%p", frame);
    HMODULE module = nullptr;
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(frame), &module) == 0) {
      lines.push_back(std::string(address.data()) + " in ?");
      continue;
    }
    // The offset within the module stays the same wherever the module was loaded; for the .exe,
    // `addr2line` takes it added to the image base that its header names.
    const auto rva = static_cast<DWORD>(static_cast<const unsigned char*>(frame) -
                                        reinterpret_cast<const unsigned char*>(module));
    std::array<char, 16> offset{};
    std::snprintf(offset.data(), offset.size(), "+0x%lx", static_cast<unsigned long>(rva));
    std::string line = address.data();
    line += ' ';
    if (const std::string name = function_name_at(module, frame); !name.empty()) {
      line += name + ' ';
    }
    line += "in " + utf8_of(module_file_name(module)) + offset.data();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace korvastel::platform
