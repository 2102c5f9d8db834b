// The text of a list, read whole: from a file, or from standard input for "-".
#pragma once

#include <optional>
#include <string>

#include "platform/native_string.h"

namespace korvastel::list {

struct ListFileText {
  std::optional<std::string> text;  // none when the list could not be read
  std::string failure;              // why not, as a system error message
  // Read as it came, from standard input, a pipe or a character device (/dev/stdin, <(...)):
  // no folder of its own, so its names are relative to the current folder.
  bool streamed = false;
};

// The list at `path`, or standard input when `path` is "-".
ListFileText read_list_file(const platform::NativeString& path);

}  // namespace korvastel::list
