// Raw bytes go through the native file calls, which report the end of a file and a closed pipe
// as distinct statuses.
#define WIN32_NO_STATUS
#include <windows.h>
#undef WIN32_NO_STATUS
// The status codes that WIN32_NO_STATUS kept out of windows.h.
#include <ntstatus.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/fail_fast.h"
#include "platform/handle_transfer_windows.h"

// The native read and write calls; ntdll exports them, but the toolchain's headers leave them to
// the kit for kernel-mode code.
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

// Windows has no interrupted calls of its own; the socket layer's code is the one that means it.
constexpr ErrorCode INTERRUPTED = WSAEINTR;

constexpr std::string_view STILL_PENDING =
    "fatal runtime error: I/O error: operation failed to complete synchronously\n";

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

}  // namespace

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

}  // namespace korvastel::platform
