/*
 * Matches file names against wildcard patterns and joins or splits paths, working on native
 * characters throughout. The matching needs no recursion and no memory beyond a few indexes.
 */
#include "list/image_names.h"

#include <string_view>

#include "platform/file_names.h"

namespace korvastel::list {

namespace {

using Char = platform::NativeString::value_type;
using platform::ascii_lower;
using platform::is_separator;

}  // namespace

// The sheets are left out here; search_images adds "*.cue" itself when it falls back on these.
std::vector<platform::NativeString> default_image_patterns() {
  std::vector<platform::NativeString> patterns;
  for (const std::string_view pattern : {"*.bin", "*.img", "*.iso", "*.raw", "*.scram"}) {
    patterns.emplace_back(pattern.begin(), pattern.end());
  }
  return patterns;
}

bool matches_pattern(const platform::NativeString& name, const platform::NativeString& pattern) {
  // The classic walk with one point to come back to: the last *, and where in the name it then
  // stood; a mismatch later lets that * take one more character.
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t star = platform::NativeString::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
      ++p;
      ++n;
    } else if (star != platform::NativeString::npos) {
      // "*.iso" against "a.b.iso": the first dot fits, "b" does not fit "i", so the star takes one
      // more character at a time until the second dot, where the rest fits. Going back to the last
      // star is enough, as an earlier one taking more could gain nothing.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  // Stars left over stand for nothing, so "disc*" matches "disc".
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

bool matches_any(const platform::NativeString& name,
                 const std::vector<platform::NativeString>& patterns) {
  for (const platform::NativeString& pattern : patterns) {
    if (matches_pattern(name, pattern)) {
      return true;
    }
  }
  return false;
}

platform::NativeString joined_path(const platform::NativeString& folder,
                                   const platform::NativeString& name) {
  platform::NativeString path = folder;
  append_name(path, name);
  return path;
}

void append_name(platform::NativeString& path, const platform::NativeString& name) {
  // An empty path gets no separator, which would turn a relative name into a rooted one.
  if (!path.empty() && !is_separator(path.back())) {
    path += static_cast<Char>(platform::PATH_SEPARATOR);
  }
  path += name;
}

// "dumps/set/a.bin" gives "dumps/set/"; a path that ends in a separator comes back whole.
platform::NativeString folder_part(const platform::NativeString& path) {
  std::size_t end = path.size();
  while (end > 0 && !is_separator(path[end - 1])) {
    --end;
  }
  return path.substr(0, end);
}

}  // namespace korvastel::list
