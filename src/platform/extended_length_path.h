// The path form that lets Windows open a file whatever the path's length, kept free of system
// calls so that it builds and is tested everywhere.
#pragma once

#include <string>
#include <string_view>

namespace korvastel::platform {

// Whether `path` is already in a form the system takes as it is: the verbatim form (\\?\...)
// or the system's own name space (\??\...), which both name the same objects.
bool is_verbatim_path(std::wstring_view path);

// `full_path`, an absolute path as the system's path resolution returns it, with the prefix
// that lifts the 260-unit limit: \\?\C:\dir\file for a drive path, \\?\UNC\server\share\file
// for a network path. Verbatim paths and device paths (\\.\...) come back unchanged: the
// prefix would only change what they name.
std::wstring extended_length_path(std::wstring_view full_path);

}  // namespace korvastel::platform
