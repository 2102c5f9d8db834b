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

// The same for a name a folder listing gave or a list holds, which must open that entry and no
// other: each component kept as spelled ("a.bin." is not "a.bin", CON is not the console). A
// verbatim path and a device path go as system_path sends them.
std::variant<std::wstring, ErrorCode> system_path_as_named(const std::wstring& path);

// `path` made absolute as system_path_as_named does it, without the extended-length prefix.
std::variant<std::wstring, ErrorCode> full_path_as_named(const std::wstring& path);

}  // namespace korvastel::platform
