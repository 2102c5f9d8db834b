/*
 * Splits, joins and prefixes Windows paths as text alone, without looking at the disk. path_lead()
 * cuts off the part that depends on the system's state; once that is resolved, joined_full_path()
 * puts the rest back on it, and extended_length_path() adds the prefix to a full path. The prefix
 * turns off the system's own clean-up, so "." and ".." must be gone by then.
 */
#include "platform/extended_length_path.h"

namespace korvastel::platform {

namespace {
constexpr std::wstring_view VERBATIM_PREFIX = L"\\\\?\\";
constexpr std::wstring_view NT_NAMESPACE_PREFIX = L"\\??\\";
constexpr std::wstring_view VERBATIM_NETWORK_PREFIX = L"\\\\?\\UNC\\";
constexpr std::wstring_view DEVICE_PREFIX = L"\\\\.\\";
constexpr std::wstring_view NETWORK_PREFIX = L"\\\\";

bool is_separator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// Where the separator after a network path's server and share ends, or the path's length.
std::size_t network_root_end(std::wstring_view path) {
  // Starts past the two leading separators, which the caller has checked. In \\srv\share\dir the
  // first pass stops at 6, after "srv\", and the second at 12, after "share\".
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    while (at < path.size() && !is_separator(path[at])) {
      ++at;
    }
    if (at < path.size()) {
      ++at;
    }
  }
  return at;
}

bool is_drive(std::wstring_view path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

}  // namespace

bool is_verbatim_path(std::wstring_view path) {
  return path.starts_with(VERBATIM_PREFIX) || path.starts_with(NT_NAMESPACE_PREFIX);
}

std::wstring extended_length_path(std::wstring_view full_path) {
  if (is_verbatim_path(full_path) || full_path.starts_with(DEVICE_PREFIX)) {
    return std::wstring(full_path);
  }
  if (full_path.starts_with(NETWORK_PREFIX)) {
    return std::wstring(VERBATIM_NETWORK_PREFIX) +
           std::wstring(full_path.substr(NETWORK_PREFIX.size()));
  }
  return std::wstring(VERBATIM_PREFIX) + std::wstring(full_path);
}

PathLead path_lead(std::wstring_view path) {
  std::size_t lead = 0;
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    lead = network_root_end(path);
  } else if (is_drive(path)) {
    // "C:\a" has the lead "C:\", but "C:a" only "C:", since it hangs on the drive's current
    // folder.
    lead = path.size() >= 3 && is_separator(path[2]) ? 3 : 2;
  } else if (!path.empty() && is_separator(path[0])) {
    lead = 1;
  }
  // Both views point into the caller's text, which must outlive them.
  return {path.substr(0, lead), path.substr(lead)};
}

std::wstring joined_full_path(std::wstring_view base, std::wstring_view rest) {
  std::wstring full(base);
  // From here on `full` ends in a separator after every step, which the ".." handling and the
  // root's length rely on.
  if (full.empty() || !is_separator(full.back())) {
    full += L'\\';
  }
  // The length that ".." may not cut into: 3 for "C:\", or up to the separator after the share.
  const std::size_t root =
      full.starts_with(NETWORK_PREFIX) ? network_root_end(full) : (is_drive(full) ? 3 : 1);
  for (std::size_t start = 0; start < rest.size();) {
    std::size_t end = start;
    while (end < rest.size() && !is_separator(rest[end])) {
      ++end;
    }
    const std::wstring_view component = rest.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == L".") {
      continue;
    }
    if (component == L"..") {
      if (full.size() > root) {
        // Drops the closing separator, then the last name: "C:\a\b\" becomes "C:\a\".
        full.pop_back();
        while (full.size() > root && !is_separator(full.back())) {
          full.pop_back();
        }
      }
      continue;
    }
    full += component;
    full += L'\\';
  }
  const bool ends_in_separator =
      rest.empty() ? !base.empty() && is_separator(base.back()) : is_separator(rest.back());
  // A root keeps its separator, as "C:" alone would mean the drive's current folder. Base "C:\a"
  // with rest "..\..\b" goes through "C:\" twice to "C:\b\", and ends here as "C:\b".
  if (full.size() > root && !ends_in_separator) {
    full.pop_back();
  }
  return full;
}

}  // namespace korvastel::platform
