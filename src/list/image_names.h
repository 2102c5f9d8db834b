// Which names in a folder are images, and how a path is put together from a folder and a name.
#pragma once

#include <vector>

#include "platform/native_string.h"

namespace korvastel::list {

// The patterns a folder's files are taken by when the user names none: the raw images that disc
// dumps come as. Whole-disc images only: the .cue and .gdi sheets beside them are text.
std::vector<platform::NativeString> default_image_patterns();

// Whether `name` matches `pattern`, in which * stands for any run of characters and ? for one;
// letters of ASCII match in either case, as file names on Windows do and as users of both
// systems expect of ".ISO" against "*.iso".
bool matches_pattern(const platform::NativeString& name, const platform::NativeString& pattern);

bool matches_any(const platform::NativeString& name,
                 const std::vector<platform::NativeString>& patterns);

// `folder`, a separator unless it ends in one, then `name`.
platform::NativeString joined_path(const platform::NativeString& folder,
                                   const platform::NativeString& name);
// The same, in place: `name` appended to `path`.
void append_name(platform::NativeString& path, const platform::NativeString& name);

// The folder part of `path`, separator included ("" for a bare name), where a name that is not
// rooted is looked up relative to it.
platform::NativeString folder_part(const platform::NativeString& path);

}  // namespace korvastel::list
