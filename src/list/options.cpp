#include "list/options.h"

#include <charconv>
#include <string_view>

#include "list/exit_status.h"
#include "list/messages.h"
#include "list/workers.h"
#include "platform/file_names.h"
#include "platform/standard_streams.h"

namespace korvastel::list {

namespace {

constexpr std::string_view USAGE =
    "usage: korvastel-hash-list make [--jobs N] [--name PATTERN]... [--] PATH... > LIST\n"
    "       korvastel-hash-list check [--jobs N] [--] LIST...\n";

platform::NativeString native(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

std::optional<std::string> parse_options(const std::vector<platform::NativeString>& arguments,
                                         bool take_patterns, Options& options) {
  std::size_t i = 2;
  for (; i < arguments.size(); ++i) {
    const platform::NativeString& word = arguments[i];
    if (word == native("--")) {
      ++i;
      break;
    }
    if (word.size() < 2 || word.front() != '-') {
      break;
    }
    const bool jobs = word == native("--jobs") || word == native("-j");
    const bool name = take_patterns && word == native("--name");
    if (!jobs && !name) {
      return "unknown option " + shown(word);
    }
    if (i + 1 >= arguments.size()) {
      return shown(word) + " needs a value";
    }
    const platform::NativeString& value = arguments[++i];
    if (name) {
      options.patterns.push_back(value);
      continue;
    }
    const std::string text = platform::shown_name(value);
    unsigned count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count == 0 || count > 1024) {
      return "--jobs takes a number of workers from 1 to 1024, not " + shown(value);
    }
    options.workers = count;
  }
  options.operands.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  if (options.workers == 0) {
    options.workers = processor_count();
  }
  return std::nullopt;
}

int wrong_use(const std::string& why) {
  tell(why);
  platform::write_standard_error(USAGE);
  return WRONG_USE;
}

}  // namespace korvastel::list
