/*
 * Reads the command line in one pass from left to right: the command, then options looked up in
 * OPTIONS, then operands. The result starts out as wrong use and becomes run, help or version only
 * where the parser reaches that conclusion, so an early return needs to set no more than the
 * reason. Words are compared as UTF-8 text, while patterns, paths and operands are kept in the
 * system's form. The caller passes a reason on to wrong_use, which prints it with the usage.
 */
#include "list/options.h"

#include <charconv>
#include <string_view>

#include "list/exit_status.h"
#include "list/messages.h"
#include "list/option_table.h"
#include "list/workers.h"
#include "platform/file_names.h"
#include "platform/standard_streams.h"

namespace korvastel::list {

namespace {

// In the order of the Command enum: parse_command_line casts the index found here straight to a
// Command, so the two must change together.
constexpr std::string_view COMMAND_NAMES[] = {"make", "check", "match", "update"};

std::string text_of(const platform::NativeString& word) {
  return platform::shown_name(word);
}

// The entry that `word` names, and its value when the word holds it ("--jobs=4", "-j4").
struct Named {
  // Points into the constant OPTIONS table, so it stays valid; null when no option matches.
  const OptionEntry* entry = nullptr;
  // An empty value is still a value: "--name=" gives an empty string here, "--name" gives none.
  std::optional<std::string> attached;
};

// An option that takes no value must match whole: "--quiet=1" and "-qx" find no entry, so short
// options cannot be run together.
Named named_option(const std::string& word) {
  for (const OptionEntry& option : OPTIONS) {
    if (word.starts_with("--")) {
      const std::string_view rest = std::string_view(word).substr(2);
      if (rest == option.long_name) {
        return {&option, std::nullopt};
      }
      // The "=" must come right after the name, and the length is checked before it is looked for.
      // For "--jobs=4" the rest is "jobs=4", its character 4 is "=", and the value starts at 5.
      if (!option.value.empty() && rest.starts_with(option.long_name) &&
          rest.size() > option.long_name.size() && rest[option.long_name.size()] == '=') {
        return {&option, std::string(rest.substr(option.long_name.size() + 1))};
      }
    } else if (option.short_name != '\0' && word.size() >= 2 && word[1] == option.short_name) {
      if (word.size() == 2) {
        return {&option, std::nullopt};
      }
      if (!option.value.empty()) {
        return {&option, word.substr(2)};
      }
    }
  }
  return {};
}

// Returns the message of what is wrong, or nothing once the count is stored.
std::optional<std::string> set_jobs(const std::string& text, Options& options) {
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // The number must fill the whole text, so "4x" is refused, as are an empty text and one too
  // large for unsigned. 0 is refused too, since in Options it means that no count was given.
  if (error != std::errc() || end != text.data() + text.size() || count == 0 || count > 1024) {
    return "--jobs takes a number of workers from 1 to 1024, not " + for_terminal(text);
  }
  options.workers = count;
  return std::nullopt;
}

// Takes the value of the option; `native_value` is the value as the system gave it.
std::optional<std::string> take_value(Key key, const platform::NativeString& native_value,
                                      Options& options) {
  // Patterns add up when the option is repeated; for the others the last value wins.
  switch (key) {
    case Key::jobs: return set_jobs(text_of(native_value), options);
    case Key::name: options.patterns.push_back(native_value); break;
    case Key::output: options.output = native_value; break;
    case Key::base: options.base = native_value; break;
    default: break;
  }
  return std::nullopt;
}

}  // namespace

CommandLine parse_command_line(const std::vector<platform::NativeString>& arguments) {
  CommandLine line;
  if (arguments.size() < 2) {
    line.why = "make, check, match or update?";
    return line;
  }
  const std::string first = text_of(arguments[1]);
  bool known = false;
  for (std::size_t c = 0; c < std::size(COMMAND_NAMES); ++c) {
    if (first == COMMAND_NAMES[c]) {
      line.options.command = static_cast<Command>(c);
      known = true;
    }
  }
  // Word 0 is the program's name and word 1 the command, so options start at 2.
  std::size_t i = 2;
  // Without a command only help and version are accepted, and the words after them are not read.
  if (!known) {
    const Named named = named_option(first);
    if (named.entry != nullptr && !named.attached &&
        (named.entry->key == Key::help || named.entry->key == Key::version)) {
      line.asks =
          named.entry->key == Key::help ? CommandLine::Asks::help : CommandLine::Asks::version;
      return line;
    }
    line.why = "unknown command " + for_terminal(first) + ": make, check, match or update?";
    return line;
  }
  Options& options = line.options;
  // The same shift that CommandBits uses, so it can be tested against an entry's commands: check
  // is 1, which gives bit value 2.
  const unsigned command_bit = 1U << static_cast<unsigned>(options.command);
  for (; i < arguments.size(); ++i) {
    const std::string word = text_of(arguments[i]);
    // Steps past the "--" itself, so that the next word is an operand even when it begins with
    // "-".
    if (word == "--") {
      ++i;
      break;
    }
    if (word.size() < 2 || word.front() != '-') {
      break;
    }
    const Named named = named_option(word);
    // An option that exists but belongs to another command gets the same answer: "check --output"
    // is an unknown option.
    if (named.entry == nullptr || (named.entry->commands & command_bit) == 0) {
      line.why = "unknown option " + for_terminal(word);
      return line;
    }
    const OptionEntry& option = *named.entry;
    if (option.value.empty()) {
      // Help and version end the parse at once: a mistake before them is reported first, one after
      // them is not seen.
      switch (option.key) {
        case Key::help: line.asks = CommandLine::Asks::help; return line;
        case Key::version: line.asks = CommandLine::Asks::version; return line;
        case Key::quiet: options.quiet = true; break;
        case Key::all: options.all = true; break;
        case Key::progress: options.progress = true; break;
        case Key::no_progress: options.progress = false; break;
        default: break;
      }
      continue;
    }
    std::optional<std::string> wrong;
    if (named.attached) {
      // The value as the system gave it: the word less what names the option, which is ASCII
      // and so as long in the system's form as in UTF-8.
      const std::size_t lead = word.size() - named.attached->size();
      // For "-j4" the lead is 3 - 1 = 2. Both lengths are of the UTF-8 form, so a value whose
      // length differs between the two forms does not shift the cut.
      wrong = take_value(option.key, arguments[i].substr(lead), options);
    } else {
      if (i + 1 >= arguments.size()) {
        line.why = for_terminal(word) + " needs a value";
        return line;
      }
      // The next word is taken whatever it looks like: "--name --all" makes "--all" a pattern. The
      // increment here keeps the loop from reading it again as an option.
      wrong = take_value(option.key, arguments[++i], options);
    }
    if (wrong) {
      line.why = *wrong;
      return line;
    }
  }
  // The index now stands on the first operand, or at the end when there is none, which leaves the
  // operands empty.
  options.operands.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  const std::size_t needed = options.command == Command::match ? 2 : 1;
  if (options.operands.size() < needed) {
    switch (options.command) {
      case Command::make: line.why = "make needs a file or folder"; break;
      case Command::check: line.why = "check needs a list"; break;
      case Command::match: line.why = "match needs a list and a file or folder"; break;
      case Command::update: line.why = "update needs a list"; break;
    }
    return line;
  }
  // Still 0 means that --jobs was not given, since set_jobs stores no 0.
  if (options.workers == 0) {
    options.workers = processor_count();
  }
  line.asks = CommandLine::Asks::run;
  return line;
}

std::string version_line() {
  // The literals are joined at compile time, so KORVASTEL_VERSION must be defined as a string
  // literal.
  return "korvastel-hash-list " KORVASTEL_VERSION "\n";
}

int wrong_use(const std::string& why) {
  tell(why);
  platform::write_standard_error(std::string(USAGE) + "Try korvastel-hash-list --help.\n");
  return exit_status(RunOutcome::wrong_use);
}

}  // namespace korvastel::list
