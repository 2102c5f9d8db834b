// A whole list read from its text: where its opening and closing lines count, joined lists, and
// the line numbers of what is not a line of a list.
#include "list/list_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvastel::list {
namespace {

const std::string OPENING =
    "# korvastel-hash-list: <digest>  <start>  <name>, closed by the count of images\n";
// Forty hexadecimal digits are the length of a SHA-1 digest, so these lines have a digest of the
// right form without any image behind them.
const std::string ONE = std::string(40, 'a') + "  +0  one.img\n";
const std::string TWO = std::string(40, 'b') + "  +1  two.img\n";
const std::string CLOSING_1 = "# end of list: 1 image\n";
const std::string CLOSING_2 = "# end of list: 2 images\n";

// A part as the test writes it: opened, its count if closed (-1: not), its images.
struct Part {
  bool opened;
  // Signed, so that -1 can stand for a missing count, while 0 would be a count like another.
  std::int64_t closed_with;
  std::uint64_t images;
};

// Each row is a whole list text with all that parsing it should give: the images in order, the
// malformed lines, the parts and the complaints. A part that begins with an image line is unopened
// and has no use for a count, so an opening or closing line found in it is malformed.
TEST(ListFile, OpeningAndClosingLinesCountOnlyInTheirPlace) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
    std::vector<std::uint64_t> malformed;
    std::vector<Part> parts;
    // Only what makes a list incomplete is expected here. Malformed lines are reported apart, so a
    // row may have some and still expect no problem.
    std::vector<std::string> problems;
  };
  // An opening line inside an opened part starts the next one. In "a list cut short, then
  // another", the first part keeps its 1 image and gets no count, and the closing line's count of
  // 1 goes to the second part.
  const Case cases[] = {
      {"a list made by this program",
       OPENING + ONE + TWO + CLOSING_2,
       {"one.img", "two.img"},
       {},
       {{true, 2, 2}},
       {}},
      {"blank lines and comments before the opening line",
       "\n  \n# made on the NAS\r\n\n" + OPENING + ONE + CLOSING_1,
       {"one.img"},
       {},
       {{true, 1, 1}},
       {}},
      {"a comment among the images is no line of a list",
       OPENING + "# note\n" + ONE + CLOSING_1,
       {"one.img"},
       {2},
       {{true, 1, 1}},
       {}},
      {"two lists joined: each part is taken, with its own count",
       OPENING + ONE + CLOSING_1 + "# the second\n" + OPENING + ONE + TWO + CLOSING_2,
       {"one.img", "one.img", "two.img"},
       {},
       {{true, 1, 1}, {true, 2, 2}},
       {}},
      {"two lists joined, the second's count wrong",
       OPENING + ONE + CLOSING_1 + OPENING + ONE + TWO + CLOSING_1,
       {"one.img", "one.img", "two.img"},
       {},
       {{true, 1, 1}, {true, 1, 2}},
       {"the list closes with a count of 1 image but holds 2"}},
      {"a list cut short, then another",
       OPENING + ONE + OPENING + TWO + CLOSING_1,
       {"one.img", "two.img"},
       {},
       {{true, -1, 1}, {true, 1, 1}},
       {"the list is cut short: its closing count of images is missing"}},
      {"an image line after the closing line",
       OPENING + ONE + CLOSING_1 + TWO,
       {"one.img"},
       {4},
       {{true, 1, 1}},
       {}},
      {"an opening line among the earlier script's images",
       ONE + OPENING + CLOSING_1,
       {"one.img"},
       {2, 3},
       {{false, -1, 1}},
       {}},
      {"a closing line without an opening one",
       ONE + CLOSING_1,
       {"one.img"},
       {2},
       {{false, -1, 1}},
       {}},
      {"a count above what the list holds",
       OPENING + ONE + TWO + CLOSING_1,
       {"one.img", "two.img"},
       {},
       {{true, 1, 2}},
       {"the list closes with a count of 1 image but holds 2"}},
      {"a count below what the list holds",
       OPENING + ONE + CLOSING_2,
       {"one.img"},
       {},
       {{true, 2, 1}},
       {"the list closes with a count of 2 images but holds 1"}},
      {"blank lines count in the line numbers",
       "\n\r\nnot a line\n" + ONE,
       {"one.img"},
       {3},
       {{false, -1, 1}},
       {}},
      {"nothing but a comment",
       "# nothing here\n",
       {},
       {},
       {},
       {"the list holds no image: nothing was checked"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedList list = parse_list(c.text);
    std::vector<std::string> names;
    for (const ListedImage& image : list.images) {
      names.push_back(image.name);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(list.malformed_lines, c.malformed);
    // The loop below indexes both vectors by the same number, so a difference in length has to end
    // the test here.
    ASSERT_EQ(list.parts.size(), c.parts.size());
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ(list.parts[i].opened, c.parts[i].opened) << i;
      EXPECT_EQ(list.parts[i].closed_with.has_value(), c.parts[i].closed_with >= 0) << i;
      // The check above does not stop the test when it fails, so this one keeps an empty optional
      // from being dereferenced.
      if (list.parts[i].closed_with && c.parts[i].closed_with >= 0) {
        EXPECT_EQ(*list.parts[i].closed_with, static_cast<std::uint64_t>(c.parts[i].closed_with));
      }
      EXPECT_EQ(list.parts[i].images, c.parts[i].images) << i;
    }
    EXPECT_EQ(incompleteness(list), c.problems);
  }
}

}  // namespace
}  // namespace korvastel::list
