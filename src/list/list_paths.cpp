/*
 * Works on the text of paths alone, without asking the file system, to turn paths into names for a
 * list and listed names back into paths. relative_path() compares the roots first, then splits
 * both paths into components, drops the beginning they share and climbs out of what is left of the
 * folder. The components are views into the two paths given, so those must live as long as the
 * views are used.
 */
#include "list/list_paths.h"

#include <algorithm>
#include <vector>

#include "platform/file_names.h"

namespace korvastel::list {

namespace {

using Char = platform::NativeString::value_type;
using View = std::basic_string_view<Char>;
using platform::ascii_lower;
using platform::is_separator;

// The root of an absolute path: "/", a drive ("C:\"), or a share ("\\server\share\").
std::size_t root_length(View path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    std::size_t end = 2;
    // Two rounds, one for the server and one for the share, each taking the separator behind it
    // along. For "\\srv\pics\a" the end goes from 2 to 6 to 11, which leaves "a". The min() keeps
    // a path that stops early, such as "\\srv", within its size.
    for (int part = 0; part < 2 && end < path.size(); ++part) {
      while (end < path.size() && !is_separator(path[end])) {
        ++end;
      }
      end = std::min(end + 1, path.size());
    }
    return end;
  }
  if (path.size() >= 2 && path[1] == ':') {
    // "C:" without a separator behind it has a root of 2, "C:\" one of 3, so same_root() takes
    // them for different roots.
    return path.size() >= 3 && is_separator(path[2]) ? 3 : 2;
  }
  return !path.empty() && is_separator(path[0]) ? 1 : 0;
}

bool is_dot(View part) {
  return part.size() == 1 && part[0] == '.';
}

bool is_dot_dot(View part) {
  return part.size() == 2 && part[0] == '.' && part[1] == '.';
}

// The components after the root, "." left out and ".." taking the one before it away.
std::vector<View> components(View path) {
  std::vector<View> parts;
  std::size_t start = root_length(path);
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) {
      ++end;
    }
    const View part = path.substr(start, end - start);
    start = end + 1;
    // An empty part comes from doubled separators or one at the end, so "/a//b/" has the same
    // components as "/a/b".
    if (part.empty() || is_dot(part)) {
      continue;
    }
    // "a/b/../c" becomes "a/c". A ".." that was itself kept is not taken away by the next one.
    if (is_dot_dot(part) && !parts.empty() && !is_dot_dot(parts.back())) {
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

bool same_root(View a, View b) {
  const std::size_t length = root_length(a);
  if (length != root_length(b)) {
    return false;
  }
  // Drive letters and share names in either case, separators of either kind.
  for (std::size_t i = 0; i < length; ++i) {
    // Two separators match whichever kind they are, so "C:\" and "c:/" are the same root.
    if (!(is_separator(a[i]) && is_separator(b[i])) && ascii_lower(a[i]) != ascii_lower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string with_list_separators(std::string text) {
  // Where the separator is "/" already, this replaces "/" by itself and changes nothing.
  std::replace(text.begin(), text.end(), platform::PATH_SEPARATOR, '/');
  return text;
}

platform::NativeString relative_path(const platform::NativeString& folder,
                                     const platform::NativeString& path) {
  if (!same_root(folder, path)) {
    return path;
  }
  const std::vector<View> from = components(folder);
  const std::vector<View> to = components(path);
  std::size_t common = 0;
  // Components are compared exactly, case included, unlike the root.
  while (common < from.size() && common < to.size() && from[common] == to[common]) {
    ++common;
  }
  platform::NativeString relative;
  // One step up for each folder left over. From "/a/b/c" to "/a/d/e.cue" the common part is 1, so
  // b and c give "../../" and the result is "../../d/e.cue".
  for (std::size_t i = common; i < from.size(); ++i) {
    relative += {'.', '.', '/'};
  }
  for (std::size_t i = common; i < to.size(); ++i) {
    relative.append(to[i]);
    // No "/" behind the last component, which is the image's own name.
    if (i + 1 < to.size()) {
      relative += '/';
    }
  }
  return relative;
}

std::optional<platform::NativeString> with_backslashes_as_separators(
    const platform::NativeString& name) {
  // Nothing is returned when the changed name would be no different, which spares hash_listed() a
  // second look for the same file.
  if (platform::PATH_SEPARATOR != '/' || name.find('\\') == platform::NativeString::npos) {
    return std::nullopt;
  }
  platform::NativeString changed = name;
  std::replace(changed.begin(), changed.end(), static_cast<Char>('\\'), static_cast<Char>('/'));
  return changed;
}

}  // namespace korvastel::list
