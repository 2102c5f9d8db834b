/*
 * Gives make and its like one way to write a list, whether it goes to standard output or to a
 * file. Whether file_ holds a value is the switch between the two in each method. Lines go to the
 * new file as they come, and the target is replaced in finish(), so that must be called after the
 * last line; each failure on the way leaves as an OutputFailure.
 */
#include "list/list_writer.h"

#include <string>
#include <variant>

#include "base/system_error_text.h"
#include "list/list_output.h"
#include "list/messages.h"
#include "platform/file_names.h"

namespace korvastel::list {

namespace {

[[noreturn]] void cannot_write(const platform::NativeString& target, platform::ErrorCode error) {
  throw OutputFailure{"cannot write the list " + shown(target) + ": " +
                      write_error_description(error)};
}

}  // namespace

ListWriter::ListWriter(const platform::NativeString& target) : target_(target) {
  // Created at once, so a folder that cannot be written to is noticed before any image is hashed.
  auto created = platform::ReplacingFile::create_beside(target);
  if (const auto* error = std::get_if<platform::ErrorCode>(&created)) {
    cannot_write(target, *error);
  }
  file_.emplace(std::move(std::get<platform::ReplacingFile>(created)));
}

void ListWriter::write(std::string_view line) {
  if (!file_) {
    write_output_line(line);
    return;
  }
  if (const platform::ErrorCode error = file_->write(line); error != 0) {
    cannot_write(target_, error);
  }
}

// Without this call the target keeps its old list, which is what a run that ends early relies on.
void ListWriter::finish() {
  if (!file_) {
    return;
  }
  if (const platform::ErrorCode error = file_->replace_target(); error != 0) {
    cannot_write(target_, error);
  }
}

std::vector<platform::FileIdentity> ListWriter::files() const {
  std::vector<platform::FileIdentity> files;
  if (!file_) {
    return files;
  }
  for (const platform::NativeString* path : {&target_, &file_->path()}) {
    // A target that does not exist yet has no identity and is left out, so the result may hold
    // fewer than two.
    if (const auto identity = platform::identity_of(*path)) {
      files.push_back(*identity);
    }
  }
  return files;
}

}  // namespace korvastel::list
