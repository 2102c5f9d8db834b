/*
 * Turns the argument list into an open input source, and a wrong count or a failed open into a
 * FatalFailure.
 */
#include "main/open_input.h"

#include <variant>

#include "base/fatal_failure.h"
#include "base/system_error_text.h"

namespace korvastel {

platform::InputSource open_input(const std::vector<platform::NativeString>& arguments) {
  if (arguments.size() > 2) {
    throw FatalFailure("expected 0 or 1 files");
  }
  // The program name counts too: size 1 means standard input, size 2 a file.
  if (arguments.size() < 2) {
    return platform::InputSource::standard_input();
  }
  auto opened = platform::InputSource::open_file(arguments[1]);
  if (const auto* error = std::get_if<platform::ErrorCode>(&opened)) {
    throw FatalFailure(read_error_message(*error));
  }
  return std::move(std::get<platform::InputSource>(opened));
}

}  // namespace korvastel
