// Names as a list holds them and the paths they stand for: "/" between folders on every system,
// names relative to the list's own folder, and the lists of earlier releases for Windows, which
// wrote "\".
#pragma once

#include <optional>
#include <string>

#include "platform/native_string.h"

namespace korvastel::list {

// `text`, a name as the system spells it in UTF-8, with the system's own separator written as
// "/" (Windows takes either; Linux's separator is "/" already, and a "\" there is part of a name).
std::string with_list_separators(std::string text);

// `path` relative to `folder`, both absolute and in the same form, "." and ".." components taken
// lexically, "/" between the components; `path` itself when the two have different roots (two
// drives on Windows).
platform::NativeString relative_path(const platform::NativeString& folder,
                                     const platform::NativeString& path);

// Where a listed name that was not found as written may be instead: on a system whose separator
// is "/", the name with each "\" read as "/", as lists that earlier releases made on Windows
// wrote it; nothing when the name has no "\" or the system takes "\" as a separator anyway.
std::optional<platform::NativeString> with_backslashes_as_separators(
    const platform::NativeString& name);

}  // namespace korvastel::list
