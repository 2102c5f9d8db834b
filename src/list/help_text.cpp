// The --help text, written from the table of options beside the commands' own words.
#include <algorithm>
#include <string>
#include <string_view>

#include "list/option_table.h"
#include "list/options.h"

namespace korvastel::list {

namespace {

// The line breaks and indents here are final, since help_text copies this text without wrapping
// it. The patterns named under make repeat default_image_patterns and the "*.cue" that
// search_images adds, so a change there has to be made here too.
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

// The numbers in the Status lines are written out by hand and follow exit_status, so the two have
// to change together.
constexpr std::string_view ENDING =
    "Names in a list are relative to the list's folder, with / between folders on\n"
    "every system; a list read from standard input or a pipe takes them relative\n"
    "to the current folder. Progress shows on standard error when it is a terminal.\n"
    "Status: 0 all is well; 1 an image is not, or a list is incomplete; 2 wrong use;\n"
    "3 the list or the verdicts could not be written.\n";

// Builds the left column: short name o, long name out and value LIST give "-o, --out=LIST". An
// option without a short name starts straight at "--".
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

// Goes over OPTIONS twice, because the widest left column must be known before the first row can
// be padded.
std::string help_text() {
  std::string text = std::string(USAGE) + "\n" + std::string(COMMANDS) + "\nOptions:\n";
  std::size_t width = 0;
  for (const OptionEntry& option : OPTIONS) {
    width = std::max(width, option_column(option).size());
  }
  // The 4 is two spaces before the column and at least two after it. With a width of 20 the help
  // starts after 24 characters, and a column of 12 gets 10 spaces of padding. No column exceeds
  // the width, so the unsigned subtraction below cannot wrap.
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
      // For the last word find gives npos, which min turns into the end of the text; start then
      // passes the end and the loop stops.
      const std::size_t end = std::min(help.find(' ', start), help.size());
      const std::string_view next = std::string_view(help).substr(start, end - start);
      // A row of 74 takes a word of four letters, making 79, but not one of five. The first word
      // of a row is put down whatever its length, so an overlong word gets a row of its own
      // instead of leaving an empty one.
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

}  // namespace korvastel::list
