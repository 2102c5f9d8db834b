// The form in which a path goes to the system's file calls on Windows.
#pragma once

#include <string>
#include <variant>

#include "platform/error_text.h"

namespace korvastel::platform {

// `path` made absolute against the current folder and given the extended-length prefix, so that
// the system takes it whatever its length; a path already verbatim, and the empty one, as they
// are. Fails with the error of the path's resolution.
std::variant<std::wstring, ErrorCode> system_path(const std::wstring& path);

// `path` made absolute against the current folder, as the system resolves it, without the
// prefix; or the resolution's error.
std::variant<std::wstring, ErrorCode> full_path(const std::wstring& path);

}  // namespace korvastel::platform
