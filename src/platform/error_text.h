// The system's error numbers and its words for them. One file per system implements it.
#pragma once

#include <string>
#include <string_view>

namespace korvastel::platform {

// The system's error number for the last failed call, as the error reports show it.
using ErrorCode = int;

// Text the system has for an error number; when it has none, `found` is false and `text` says why.
struct SystemMessage {
  std::string text;
  bool found = true;
};
SystemMessage system_message(ErrorCode code);

// Short category name, such as "not found" or "permission denied".
std::string_view error_category(ErrorCode code);

}  // namespace korvastel::platform
