// Where a list is written: standard output, or a file that is replaced only once the list is
// complete (a new file beside it, renamed over it), so that an interrupted run leaves the list
// that was there as it was.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/file_names.h"
#include "platform/native_string.h"
#include "platform/replacing_file.h"

namespace korvastel::list {

class ListWriter {
public:
  // To standard output.
  ListWriter() = default;
  // To `target`, through a new file beside it. Raises OutputFailure when that cannot be made.
  explicit ListWriter(const platform::NativeString& target);

  // Writes one line, line feed included, as soon as it is done, as standard output would have
  // it. Raises OutputFailure when the write fails.
  void write(std::string_view line);
  // Puts the file in the target's place; nothing for standard output. Raises OutputFailure when
  // that fails, and the target stays as it was.
  void finish();
  // The files this list is written to, where they are files: the target as it was, and the new
  // file; none for standard output.
  std::vector<platform::FileIdentity> files() const;

private:
  platform::NativeString target_;
  std::optional<platform::ReplacingFile> file_;
};

}  // namespace korvastel::list
