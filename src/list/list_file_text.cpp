/*
 * Gets the whole text of a list from standard input or from a named file, and turns a failure into
 * a message instead of throwing. Both ways end in read_from(), which also passes on whether the
 * source is a stream; read_list_in_use() needs that to choose the folder for the names.
 */
#include "list/list_file_text.h"

#include <cstddef>
#include <limits>
#include <variant>

#include "base/system_error_text.h"
#include "list/text_file.h"
#include "platform/file_facts.h"
#include "platform/file_names.h"
#include "platform/input_source.h"

namespace korvastel::list {

namespace {

ListFileText read_from(platform::InputSource& source, bool streamed) {
  // The largest size_t as the limit means that a list's length is not bounded here.
  TextRead read = read_text(source, std::numeric_limits<std::size_t>::max());
  return {std::move(read.text), std::move(read.failure), streamed};
}

}  // namespace

ListFileText read_list_file(const platform::NativeString& path) {
  // A file that is really called "-" has to be named another way, such as "./-".
  if (path == platform::native_ascii("-")) {
    platform::InputSource source = platform::InputSource::standard_input();
    return read_from(source, true);
  }
  auto opened = platform::InputSource::open_file(path);
  if (const auto* error = std::get_if<platform::ErrorCode>(&opened)) {
    return {std::nullopt, read_error_message(*error), false};
  }
  return read_from(std::get<platform::InputSource>(opened), platform::names_a_stream(path));
}

}  // namespace korvastel::list
