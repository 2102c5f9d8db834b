// What the collection program asks of a path besides its contents: whether it is a stream rather
// than a file, its size, and its absolute form. One file per system implements it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/native_string.h"

namespace korvastel::platform {

// Whether `path` names a pipe, a socket or a character device (/dev/stdin, a shell's <(...)):
// something read as it comes, with no folder of its own that names in it could be relative to.
bool names_a_stream(const NativeString& path);

// The size of the file at `path`, links followed; nothing when it cannot be looked at.
std::optional<std::uint64_t> file_size(const NativeString& path);

// `path` made absolute against the current folder, without asking the file system about its
// components (so ".." and links are left as they stand); nothing when the current folder cannot
// be had.
std::optional<NativeString> absolute_path(const NativeString& path);

}  // namespace korvastel::platform
