// The lines of a list, read and written.
#include "list/list_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace korvastel::list {
namespace {

const std::string DIGEST = "3c585604e87f855973731fea83e21fab9392d2fc";

TEST(ListLine, WrittenAsTheEarlierScriptWroteIt) {
  KorvastelResult result;
  // Every byte differs, from 0xa0 up to 0xb3 for the 20th, so a digest written in the wrong order
  // or cut short would show.
  for (std::size_t i = 0; i < result.digest.size(); ++i) {
    result.digest[i] = static_cast<std::byte>(0xa0 + i);
  }
  result.first_sample = 588;
  EXPECT_EQ(image_line(result, "dumps/two  spaces.img"),
            "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3  +588  dumps/two  spaces.img\n");
  EXPECT_EQ(closing_line(1), "# end of list: 1 image\n");
  EXPECT_EQ(closing_line(0), "# end of list: 0 images\n");
}

// The fields are parted by exactly two spaces, and the name is all that follows the second pair. A
// third and fourth space after "+2" therefore belong to the name, which is read as "  a.img".
TEST(ListLine, ReadsImagesAndRefusesWhatIsNoLine) {
  struct Case {
    const char* what;
    std::string line;
    std::string name;  // empty: the line is no image line
  };
  const Case cases[] = {
      {"plain", DIGEST + "  +2  a.img", "a.img"},
      {"a carriage return before the line feed", DIGEST + "  +2  a.img\r", "a.img"},
      {"two spaces in the name", DIGEST + "  +2  a  b.img", "a  b.img"},
      {"a name that starts with spaces", DIGEST + "  +2    a.img", "  a.img"},
      {"upper-case digits", "3C585604E87F855973731FEA83E21FAB9392D2FC  +2  a.img", "a.img"},
      // cmd would have run this; here it is a digest of the wrong form.
      {"a line made to run commands",
       R"(0123"&echo,INJECTED>C:\out\pwned2.txt&rem,"  +1  C:\dumps\plain.img)", ""},
      {"a digest one digit short", DIGEST.substr(1) + "  +2  a.img", ""},
      {"a digest with a letter beyond f", "gc585604e87f855973731fea83e21fab9392d2fc  +2  a.img",
       ""},
      {"single spaces", DIGEST + " +2 a.img", ""},
      {"a start without its sign", DIGEST + "  2  a.img", ""},
      {"a negative start", DIGEST + "  -2  a.img", ""},
      {"a start with a leading zero", DIGEST + "  +02  a.img", ""},
      {"a start beyond 64 bits", DIGEST + "  +18446744073709551616  a.img", ""},
      {"no name", DIGEST + "  +2  ", ""},
      {"a NUL in the name", DIGEST + "  +2  a" + std::string(1, '\0') + ".img", ""},
      {"a comment", "# a note", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ListLine parsed = parse_list_line(c.line);
    const auto* image = std::get_if<ListedImage>(&parsed);
    // A refused line has no fields to compare, so the checks below are for image lines only.
    if (c.name.empty()) {
      EXPECT_TRUE(std::holds_alternative<MalformedLine>(parsed));
      continue;
    }
    ASSERT_NE(image, nullptr);
    // This holds for the upper-case row too, so the digest read from it must compare equal to the
    // lower-case spelling.
    EXPECT_EQ(image->digest, DIGEST);
    EXPECT_EQ(image->first_sample, 2U);
    EXPECT_EQ(image->name, c.name);
  }
  // The largest 64-bit number is still accepted; the table above refuses the next one, which ends
  // in 616.
  EXPECT_EQ(
      std::get<ListedImage>(parse_list_line(DIGEST + "  +18446744073709551615  a")).first_sample,
      18446744073709551615U);
  for (const char* blank : {"", "\r", "  \t "}) {
    EXPECT_TRUE(std::holds_alternative<BlankLine>(parse_list_line(blank)));
  }
  // The last character is left off because parse_list_line takes a line without its line feed; the
  // carriage return added below is what a file with Windows line ends would leave.
  const std::string opening(LIST_OPENING.substr(0, LIST_OPENING.size() - 1));
  EXPECT_TRUE(std::holds_alternative<OpeningLine>(parse_list_line(opening + "\r")));
  EXPECT_EQ(std::get<ClosingLine>(parse_list_line("# end of list: 1 image")).images, 1U);
  EXPECT_EQ(std::get<ClosingLine>(parse_list_line("# end of list: 12 images\r")).images, 12U);
  // The wording has to agree with the number, with "image" for 1 alone, and the number must be
  // there and have no leading zero.
  for (const char* wrong : {"# end of list: 1 images", "# end of list: 2 image",
                            "# end of list: 02 images", "# end of list: images"}) {
    EXPECT_TRUE(std::holds_alternative<MalformedLine>(parse_list_line(wrong))) << wrong;
  }
}

}  // namespace
}  // namespace korvastel::list
