/*
 * Derives each test image and its expected list line from one number, so that the two agree.
 */
#include "list_images.h"

#include <utility>

#include "reference_sha1.h"

namespace korvastel::testing {

std::string image_bytes(unsigned number) {
  // Number 205 gives one zero sample (205 % 3), then the bytes 06 01 00 5a; the fixed last byte
  // keeps the sample non-zero.
  const std::string sample{static_cast<char>(1 + number % 200), static_cast<char>(number / 200),
                           '\0', '\x5a'};
  return std::string(std::size_t{4} * (number % 3), '\0') + sample;
}

std::string image_line(unsigned number, const std::string& name) {
  const std::string bytes = image_bytes(number);
  // The digest starts at the first non-zero sample, so the lead-in is cut off first.
  return sha1_hex(bytes.substr(std::size_t{4} * (number % 3))) + "  +" +
         std::to_string(number % 3) + "  " + name + "\n";
}

std::string closing(std::size_t images) {
  return "# end of list: " + std::to_string(images) + (images == 1 ? " image\n" : " images\n");
}

Outcome run_list(std::vector<std::string> arguments, const std::string& working_directory) {
  return run_tool({.arguments = std::move(arguments),
                   .tool = built_list_tool_path(),
                   .working_directory = working_directory});
}

}  // namespace korvastel::testing
