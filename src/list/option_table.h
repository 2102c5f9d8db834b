// The table of options that the parser reads and the help is written from, and the usage lines
// that both the help and a wrong use show.
#pragma once

#include <string_view>

#include "list/options.h"

namespace korvastel::list {

inline constexpr std::string_view USAGE =
    "usage: korvastel-hash-list make [OPTION]... [--] PATH...\n"
    "       korvastel-hash-list check [OPTION]... [--] LIST...\n"
    "       korvastel-hash-list match [OPTION]... [--] LIST PATH...\n"
    "       korvastel-hash-list update [OPTION]... [--] LIST [PATH]...\n"
    "       korvastel-hash-list --help | --version\n";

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
inline constexpr OptionEntry OPTIONS[] = {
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

}  // namespace korvastel::list
