// Where a list is written: standard output, or a file that is replaced only once the list is
// complete (a new file beside it, renamed over it), so that an interrupted run leaves the list
// that was there as it was.
#pragma once

#include <optional>
#include <string_view>

#include "platform/native_string.h"
#include "platform/replacing_file.h"

namespace korvastel::list {

class ListWriter {
public:
  // To standard output.
  ListWriter() = default;
  // To `target`, through a new file beside it. Raises FatalFailure when that cannot be made.
  explicit ListWriter(const platform::NativeString& target);

  // Writes one line, line feed included, as soon as it is done, as standard output would have
  // it. Raises FatalFailure when the write fails.
  void write(std::string_view line);
  // Puts the file in the target's place; nothing for standard output. Raises FatalFailure when
  // that fails, and the target stays as it was.
  void finish();

private:
  platform::NativeString target_;
  std::optional<platform::ReplacingFile> file_;
};

}  // namespace korvastel::list
