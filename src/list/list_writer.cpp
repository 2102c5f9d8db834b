#include "list/list_writer.h"

#include <string>
#include <variant>

#include "base/fatal_failure.h"
#include "base/system_error_text.h"
#include "platform/file_names.h"
#include "report/report_channel.h"

namespace korvastel::list {

namespace {

[[noreturn]] void cannot_write(const platform::NativeString& target, platform::ErrorCode error) {
  throw FatalFailure("cannot write the list " + platform::shown_name(target) + ": " +
                     write_error_description(error));
}

}  // namespace

ListWriter::ListWriter(const platform::NativeString& target) : target_(target) {
  auto created = platform::ReplacingFile::create_beside(target);
  if (const auto* error = std::get_if<platform::ErrorCode>(&created)) {
    cannot_write(target, *error);
  }
  file_.emplace(std::move(std::get<platform::ReplacingFile>(created)));
}

void ListWriter::write(std::string_view line) {
  if (!file_) {
    ReportChannel::instance().print_line(line);
    return;
  }
  if (const platform::ErrorCode error = file_->write(line); error != 0) {
    cannot_write(target_, error);
  }
}

void ListWriter::finish() {
  if (!file_) {
    return;
  }
  if (const platform::ErrorCode error = file_->replace_target(); error != 0) {
    cannot_write(target_, error);
  }
}

}  // namespace korvastel::list
