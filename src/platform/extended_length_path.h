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

// Where the system resolves a path that is neither verbatim nor a device path from: its lead,
// and the rest after it. The lead is "" (the current folder), a separator (the current drive's
// root), "C:" (drive C's current folder), C:\ (drive C's root) or \\server\share\ (a
// network share's root, with its last separator when the path has one).
struct PathLead {
  std::wstring_view lead;
  std::wstring_view rest;
};
PathLead path_lead(std::wstring_view path);

// `rest` joined onto `base`, an absolute folder or root as the system resolved a lead, one
// component at a time: "." and ".." resolved (never above the root), "/" and repeated separators
// made one \, and every other component kept as spelled, trailing dots and spaces included,
// which the system's own resolution trims (and so names another file: "a.bin." becomes
// "a.bin"), and reserved names such as CON, which it makes devices. A trailing separator stays.
std::wstring joined_full_path(std::wstring_view base, std::wstring_view rest);

}  // namespace korvastel::platform
