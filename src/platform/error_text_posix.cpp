// The system's words for its error numbers on Linux and other POSIX systems.
#include <cerrno>
#include <string>
#include <system_error>

#include "platform/error_text.h"

namespace korvastel::platform {

// The C library's own text for every number, "Unknown error N" for one it has no name for, so
// there is always a text.
SystemMessage system_message(ErrorCode code) {
  return {std::generic_category().message(code), true};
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
