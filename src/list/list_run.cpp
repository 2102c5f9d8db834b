#include "list/list_run.h"

#include <string_view>

#include "base/fatal_failure.h"
#include "korvastel_hash/sha1.h"
#include "list/commands.h"
#include "list/exit_status.h"
#include "list/list_output.h"
#include "list/messages.h"
#include "list/options.h"
#include "platform/file_names.h"

namespace korvastel::list {

namespace {

bool is_word(const platform::NativeString& argument, std::string_view word) {
  return argument == platform::NativeString(word.begin(), word.end());
}

}  // namespace

int run_list(const std::vector<platform::NativeString>& arguments) {
  if (arguments.size() < 2) {
    return wrong_use("make or check?");
  }
  const bool make = is_word(arguments[1], "make");
  if (!make && !is_word(arguments[1], "check")) {
    return wrong_use("unknown command " + shown(arguments[1]) + ": make or check?");
  }
  Options options;
  if (const std::optional<std::string> wrong = parse_options(arguments, make, options)) {
    return wrong_use(*wrong);
  }
  if (options.operands.empty()) {
    return wrong_use(make ? "make needs a file or folder" : "check needs a list");
  }
  try {
    // Before the workers: the library sets itself up once, on one thread.
    start_sha1();
    return make ? make_list(options) : check_lists(options);
  } catch (const OutputFailure& failure) {
    if (!failure.message.empty()) {
      tell(failure.message);
    }
    return OUTPUT_FAILED;
  } catch (const FatalFailure& failure) {
    tell(failure.message());
    return SOME_IMAGE_NOT_WELL;
  }
}

}  // namespace korvastel::list
