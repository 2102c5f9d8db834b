// What the end-to-end cases of korvastel-hash-list share: small images whose list lines are
// worked out with the tests' own SHA-1, the lines around them, and a run of the program.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "reference_sha1.h"
#include "tool_runner.h"

namespace korvastel::testing {

inline const std::string LIST_OPENING_LINE =
    "# korvastel-hash-list: <digest>  <start>  <name>, closed by the count of images\n";

// Image `number`: `number % 3` zero samples, then a non-zero sample of its own.
inline std::string image_bytes(unsigned number) {
  const std::string sample{static_cast<char>(1 + number % 200), static_cast<char>(number / 200),
                           '\0', '\x5a'};
  return std::string(std::size_t{4} * (number % 3), '\0') + sample;
}

// Its list line for `name`, line feed included.
inline std::string image_line(unsigned number, const std::string& name) {
  const std::string bytes = image_bytes(number);
  return sha1_hex(bytes.substr(std::size_t{4} * (number % 3))) + "  +" +
         std::to_string(number % 3) + "  " + name + "\n";
}

inline std::string closing(std::size_t images) {
  return "# end of list: " + std::to_string(images) + (images == 1 ? " image\n" : " images\n");
}

inline Outcome run_list(std::vector<std::string> arguments,
                        const std::string& working_directory = {}) {
  return run_tool({.arguments = std::move(arguments),
                   .tool = built_list_tool_path(),
                   .working_directory = working_directory});
}

// In a child the test forked for a run it watches itself: becomes the list program, through the
// launcher every other case runs it through (an emulator, Wine), with `arguments`.
[[noreturn]] inline void become_list_tool(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{KORVASTEL_TOOL_LAUNCHER};
  words.push_back(built_list_tool_path());
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace korvastel::testing
