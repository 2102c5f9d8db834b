// The system's words for its error numbers on Windows.
#include <windows.h>

#include <array>
#include <cwctype>
#include <string>

#include "platform/error_text.h"
#include "platform/utf16_windows.h"

namespace korvastel::platform {

// The text comes in the system's default language, so it varies between machines; error_category()
// gives the same English words on each.
SystemMessage system_message(ErrorCode code) {
  std::array<wchar_t, 2048> buffer{};
  // Without FORMAT_MESSAGE_IGNORE_INSERTS, a message holding a placeholder such as %1 would make
  // the call look for arguments, and none are passed.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(code), LANG_SYSTEM_DEFAULT,
                                      buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  // Zero means failure, which includes a message too long for the buffer; the number reported is
  // then that of FormatMessageW(), not `code`.
  if (length == 0) {
    return {"FormatMessageW() returned error " + std::to_string(GetLastError()), false};
  }
  std::wstring_view text(buffer.data(), length);
  // System messages usually end in a line break, which would split the report: "Access is
  // denied.\r\n" becomes "Access is denied." A text of white space alone ends up empty and still
  // counts as found.
  while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back())) != 0) {
    text.remove_suffix(1);
  }
  std::string message;
  if (!append_utf8(text, message)) {
    return {"FormatMessageW() returned invalid UTF-16", false};
  }
  return {message, true};
}

// Several codes share one category, and a code not listed here is "uncategorized", so the result
// is never empty.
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
    // A Winsock number, from a range apart from the ERROR_ codes, so it cannot collide with
    // another case.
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

}  // namespace korvastel::platform
