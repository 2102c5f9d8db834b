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
    "usage: korvastel-hash-list make [OPTION]... [--] PATH...\n"
    "       korvastel-hash-list check [OPTION]... [--] LIST...\n"
    "       korvastel-hash-list match [OPTION]... [--] LIST PATH...\n"
    "       korvastel-hash-list update [OPTION]... [--] LIST [PATH]...\n"
    "       korvastel-hash-list --help | --version\n";

constexpr std::string_view COMMANDS =
    "make    lists the images under each PATH: a file whatever its name, a folder's\n"
    "        files that match *.bin, *.img, *.iso, *.raw, *.scram or *.cue (a cue\n"
    "        sheet is its disc: its BINARY track files read as one image, and left\n"
    "        out of the walk themselves); to standard output, or to LIST with -o\n"
    "check   hashes the images each LIST names (\"-\": standard input) and says of\n"
    "        each OK, DIFFERS, MISSING or FAILED; the same data at another start is\n"
    "        OK, and says both starts\n"
    "match   hashes the images under each PATH, found as make finds them, and looks\n"
    "        each up among LIST's images by its digest, whatever its name:\n"
    "        MATCHES <listed name>, or UNKNOWN\n"
    "update  adds to LIST the images under each PATH (or in the folders LIST's names\n"
    "        are in) that it does not list yet, hashing nothing listed again; it\n"
    "        completes a list that an interrupted make cut short\n";

constexpr std::string_view ENDING =
    "Names in a list are relative to the list's folder, with / between folders on\n"
    "every system; a list read from standard input or a pipe takes them relative\n"
    "to the current folder. Progress shows on standard error when it is a terminal.\n"
    "Status: 0 all is well; 1 an image is not, or a list is incomplete; 2 wrong use;\n"
    "3 the list or the verdicts could not be written.\n";

enum CommandBits : unsigned {
  MAKE = 1U << static_cast<unsigned>(Command::make),
  CHECK = 1U << static_cast<unsigned>(Command::check),
  MATCH = 1U << static_cast<unsigned>(Command::match),
  UPDATE = 1U << static_cast<unsigned>(Command::update),
  EVERY = MAKE | CHECK | MATCH | UPDATE,
};

enum class Key { help, version, jobs, name, output, base, quiet, all, progress, no_progress };

struct OptionEntry {
  Key key;
  std::string_view long_name;
  char short_name;         // '\0' for none
  std::string_view value;  // the value's name; empty for an option without one
  unsigned commands;       // where it is taken
  std::string_view commands_shown;
  std::string_view help;
};

// The table the parser reads and the help is written from.
constexpr OptionEntry OPTIONS[] = {
    {Key::jobs, "jobs", 'j', "N", EVERY, "",
     "hash N images at once, 1 to 1024; one per processor by default"},
    {Key::name, "name", '\0', "PATTERN", MAKE | MATCH | UPDATE, "make, match, update",
     "take a folder's files that match PATTERN instead (* any run of characters, ? one; "
     "letters in either case); given again, any of them"},
    {Key::output, "output", 'o', "LIST", MAKE, "make",
     "write the list to LIST, names relative to its folder, through a new file renamed over "
     "LIST once complete"},
    {Key::base, "base", '\0', "FOLDER", CHECK, "check",
     "look the list's names up under FOLDER instead of the list's folder"},
    {Key::quiet, "quiet", 'q', "", CHECK | MATCH, "check, match",
     "print only the lines that are not OK (or MATCHES)"},
    {Key::all, "all", '\0', "", MATCH, "match",
     "then name each listed image that no image matched: <listed name>: NOT FOUND"},
    {Key::progress, "progress", '\0', "", EVERY, "",
     "show progress on standard error even when it is not a terminal"},
    {Key::no_progress, "no-progress", '\0', "", EVERY, "", "show no progress, even on a terminal"},
    {Key::help, "help", 'h', "", EVERY, "", "print this help and end"},
    {Key::version, "version", 'V', "", EVERY, "", "print the version and end"},
};

constexpr std::string_view COMMAND_NAMES[] = {"make", "check", "match", "update"};

std::string text_of(const platform::NativeString& word) {
  return platform::shown_name(word);
}

// The entry that `word` names, and its value when the word holds it ("--jobs=4", "-j4").
struct Named {
  const OptionEntry* entry = nullptr;
  std::optional<std::string> attached;
};

Named named_option(const std::string& word) {
  for (const OptionEntry& option : OPTIONS) {
    if (word.starts_with("--")) {
      const std::string_view rest = std::string_view(word).substr(2);
      if (rest == option.long_name) {
        return {&option, std::nullopt};
      }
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

std::optional<std::string> set_jobs(const std::string& text, Options& options) {
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || count == 0 || count > 1024) {
    return "--jobs takes a number of workers from 1 to 1024, not " + for_terminal(text);
  }
  options.workers = count;
  return std::nullopt;
}

// Takes the value of the option; `native_value` is the value as the system gave it.
std::optional<std::string> take_value(Key key, const platform::NativeString& native_value,
                                      Options& options) {
  switch (key) {
    case Key::jobs: return set_jobs(text_of(native_value), options);
    case Key::name: options.patterns.push_back(native_value); break;
    case Key::output: options.output = native_value; break;
    case Key::base: options.base = native_value; break;
    default: break;
  }
  return std::nullopt;
}

std::string option_column(const OptionEntry& option) {
  std::string shown;
  if (option.short_name != '\0') {
    shown.append({'-', option.short_name, ',', ' '});
  }
  shown.append("--").append(option.long_name);
  if (!option.value.empty()) {
    shown.append("=").append(option.value);
  }
  return shown;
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
  std::size_t i = 2;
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
  const unsigned command_bit = 1U << static_cast<unsigned>(options.command);
  for (; i < arguments.size(); ++i) {
    const std::string word = text_of(arguments[i]);
    if (word == "--") {
      ++i;
      break;
    }
    if (word.size() < 2 || word.front() != '-') {
      break;
    }
    const Named named = named_option(word);
    if (named.entry == nullptr || (named.entry->commands & command_bit) == 0) {
      line.why = "unknown option " + for_terminal(word);
      return line;
    }
    const OptionEntry& option = *named.entry;
    if (option.value.empty()) {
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
      wrong = take_value(option.key, arguments[i].substr(lead), options);
    } else {
      if (i + 1 >= arguments.size()) {
        line.why = for_terminal(word) + " needs a value";
        return line;
      }
      wrong = take_value(option.key, arguments[++i], options);
    }
    if (wrong) {
      line.why = *wrong;
      return line;
    }
  }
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
  if (options.workers == 0) {
    options.workers = processor_count();
  }
  line.asks = CommandLine::Asks::run;
  return line;
}

std::string help_text() {
  std::string text = std::string(USAGE) + "\n" + std::string(COMMANDS) + "\nOptions:\n";
  std::size_t width = 0;
  for (const OptionEntry& option : OPTIONS) {
    width = std::max(width, option_column(option).size());
  }
  const std::size_t indent = width + 4;
  for (const OptionEntry& option : OPTIONS) {
    const std::string column = option_column(option);
    std::string help;
    if (!option.commands_shown.empty()) {
      help.append("(").append(option.commands_shown).append(") ");
    }
    help += option.help;
    // The words of the help, filled in beside the column up to the 80th character.
    std::string row = "  " + column + std::string(indent - column.size() - 2, ' ');
    std::size_t start = 0;
    bool first_word = true;
    while (start < help.size()) {
      const std::size_t end = std::min(help.find(' ', start), help.size());
      const std::string_view next = std::string_view(help).substr(start, end - start);
      if (!first_word && row.size() + 1 + next.size() > 79) {
        text += row + "\n";
        row = std::string(indent, ' ');
        first_word = true;
      }
      if (!first_word) {
        row += ' ';
      }
      row += next;
      first_word = false;
      start = end + 1;
    }
    text += row + "\n";
  }
  return text + "\n" + std::string(ENDING);
}

std::string version_line() {
  return "korvastel-hash-list " KORVASTEL_VERSION "\n";
}

int wrong_use(const std::string& why) {
  tell(why);
  platform::write_standard_error(std::string(USAGE) + "Try korvastel-hash-list --help.\n");
  return WRONG_USE;
}

}  // namespace korvastel::list
