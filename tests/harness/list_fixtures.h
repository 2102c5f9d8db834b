// What the end-to-end cases of korvastel-hash-list share: small images whose list lines are
// worked out with the tests' own SHA-1, the lines around them, and a run of the program.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "list_images.h"
#include "reference_sha1.h"
#include "tool_runner.h"

namespace korvastel::testing {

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
