// The command line of korvastel-hash-list: a command, its options, then its operands; or --help
// or --version. One parser and one table of options for every command; the help is written from
// that table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/native_string.h"

namespace korvastel::list {

enum class Command { make, check, match, update };

struct Options {
  Command command = Command::make;
  unsigned workers = 0;  // from --jobs; else one a processor
  std::vector<platform::NativeString> patterns;
  std::optional<platform::NativeString> output;  // make -o: the list's file
  std::optional<platform::NativeString> base;    // check --base: where names are looked up
  bool quiet = false;                            // check, match: only the lines that are not OK
  bool all = false;                              // match: the listed images no image matched too
  std::optional<bool> progress;  // --progress or --no-progress; else whether stderr is a terminal
  std::vector<platform::NativeString> operands;
};

struct CommandLine {
  enum class Asks { run, help, version, wrong_use };
  Asks asks = Asks::wrong_use;
  Options options;  // when `asks` is run
  std::string why;  // when `asks` is wrong_use
};

// Reads `arguments`, the program's name first. After the command come its options, then its
// operands: "--" ends the options, and so does the first operand; a lone "-" is an operand.
// A value goes in the same word ("--jobs=4", "-j4") or the next ("--jobs 4", "-j 4").
CommandLine parse_command_line(const std::vector<platform::NativeString>& arguments);

// The usage of every command and every option, for --help.
std::string help_text();

// "korvastel-hash-list <version>", the version of the release, for --version.
std::string version_line();

// Says why the command line is wrong, then the usage, on standard error; returns the status of
// wrong use.
int wrong_use(const std::string& why);

}  // namespace korvastel::list
