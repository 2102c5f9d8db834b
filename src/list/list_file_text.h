// The text of a list file, read whole.
#pragma once

#include <optional>
#include <string>

#include "platform/native_string.h"

namespace korvastel::list {

struct ListFileText {
  std::optional<std::string> text;  // none when the file could not be read
  std::string failure;              // why not, as a system error message
};

ListFileText read_list_file(const platform::NativeString& path);

}  // namespace korvastel::list
