// What the collection program's end-to-end cases share: small images whose list lines come from
// the tests' own SHA-1, the list's first and last lines, and a run of the program.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace korvastel::testing {

inline const std::string OPENING =
    "# korvastel-hash-list: <digest>  <start>  <name>, closed by the count of images\n";
inline constexpr char SEPARATOR = TOOL_IS_WINDOWS ? '\\' : '/';
// What the program writes on standard error after saying why a command line is wrong.
inline const std::string LIST_USAGE =
    "usage: korvastel-hash-list make [OPTION]... [--] PATH...\n"
    "       korvastel-hash-list check [OPTION]... [--] LIST...\n"
    "       korvastel-hash-list match [OPTION]... [--] LIST PATH...\n"
    "       korvastel-hash-list update [OPTION]... [--] LIST [PATH]...\n"
    "       korvastel-hash-list --help | --version\n"
    "Try korvastel-hash-list --help.\n";

// Image `number`: `number % 3` zero samples, then a non-zero sample of its own.
std::string image_bytes(unsigned number);
// Its list line for `name`, line feed included, worked out with another library's SHA-1.
std::string image_line(unsigned number, const std::string& name);
// A list's last line for `images` images, line feed included.
std::string closing(std::size_t images);

// Runs the built collection program with `arguments` in `working_directory`.
Outcome run_list(std::vector<std::string> arguments, const std::string& working_directory = {});

}  // namespace korvastel::testing
