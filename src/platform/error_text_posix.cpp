// The system's words for its error numbers on Linux and other POSIX systems.
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace korvastel::platform {

namespace {

// Works with both signatures of strerror_r: the GNU one returns the text, the XSI one fills
// the buffer and returns 0 or an error.
[[maybe_unused]] const char* message_from(char* returned, const char* /*buffer*/, int& /*error*/) {
  return returned;
}
[[maybe_unused]] const char* message_from(int returned, const char* buffer, int& error) {
  if (returned == 0) {
    return buffer;
  }
  error = returned > 0 ? returned : errno;
  return nullptr;
}

}  // namespace

SystemMessage system_message(ErrorCode code) {
  std::array<char, 256> buffer{};
  int lookup_error = 0;
  const char* text =
      message_from(::strerror_r(code, buffer.data(), buffer.size()), buffer.data(), lookup_error);
  if (text == nullptr) {
    return {"strerror_r() returned error " + std::to_string(lookup_error), false};
  }
  std::string message(text);
  while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())) != 0) {
    message.pop_back();
  }
  return {message, true};
}

std::string_view error_category(ErrorCode code) {
  switch (code) {
    case ENOENT: return "not found";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "is a directory";
    case ENOTDIR: return "not a directory";
    case EPIPE: return "broken pipe";
    case ENAMETOOLONG: return "invalid filename";
    case ELOOP: return "filesystem loop";
    case EINVAL: return "invalid input";
    case EILSEQ: return "invalid data";
    case ENOSPC: return "no storage space";
    case EFBIG: return "file too large";
    case EROFS: return "read-only filesystem";
    case ENOMEM: return "out of memory";
    case EBUSY: return "resource busy";
    case ETXTBSY: return "executable file busy";
    case EINTR: return "operation interrupted";
    case EAGAIN: return "operation would block";
    case ETIMEDOUT: return "timed out";
    case ENXIO:
    case ENODEV: return "no such device";
    case EIO: return "input/output error";
    case ESTALE: return "stale network file handle";
    case ECONNRESET: return "connection reset";
    default: return "uncategorized";
  }
}

}  // namespace korvastel::platform
