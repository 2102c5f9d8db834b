// A small text file read whole, up to its limit: a list or a cue sheet of exactly the limit is
// read, one byte more is refused with the limit named.
#include "list/text_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "platform/input_source.h"

namespace korvastel::list {
namespace {

TextRead read_file_of(const std::string& text, std::size_t limit) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("korvastel-text-file-test-" + std::to_string(text.size()) + "-" + std::to_string(limit));
  std::ofstream(path, std::ios::binary) << text;
  auto opened = platform::InputSource::open_file(path.native());
  EXPECT_TRUE(std::holds_alternative<platform::InputSource>(opened));
  TextRead read = std::holds_alternative<platform::InputSource>(opened)
                      ? read_text(std::get<platform::InputSource>(opened), limit)
                      : TextRead{};
  std::filesystem::remove(path);
  return read;
}

TEST(TextFile, ReadsUpToItsLimitAndRefusesOneByteMore) {
  struct Case {
    std::size_t size;
    std::size_t limit;
    bool read;
  };
  // Sizes around the limit, within one read and across the 64 KiB reads.
  const std::size_t read_size = std::size_t{64} * 1024;
  for (const Case& c :
       {Case{0, 0, true}, Case{1, 0, false}, Case{10, 10, true}, Case{11, 10, false},
        Case{read_size + 1, read_size + 1, true}, Case{read_size + 2, read_size + 1, false}}) {
    std::string text(c.size, 'x');
    if (!text.empty()) {
      text.back() = '\n';
    }
    const TextRead read = read_file_of(text, c.limit);
    if (c.read) {
      ASSERT_TRUE(read.text.has_value()) << c.size << " of " << c.limit << ": " << read.failure;
      EXPECT_EQ(*read.text, text);
      EXPECT_EQ(read.failure, "");
    } else {
      EXPECT_FALSE(read.text.has_value()) << c.size << " of " << c.limit;
      EXPECT_EQ(read.failure, "larger than " + std::to_string(c.limit) + " bytes");
    }
  }
}

}  // namespace
}  // namespace korvastel::list
