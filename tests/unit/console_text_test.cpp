/*
 * Checks how console text is cut and joined without splitting a character, using tables of inputs
 * and expected results and no real console. The joiner keeps state between calls, so its test
 * feeds one joiner a whole sequence of simulated reads and gathers what each step gives until a
 * step reports the end. The other two tests call stateless length functions, which turn a count of
 * UTF-16 units or a byte limit into a UTF-8 length that ends between characters.
 */
#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvastel::platform {
namespace {

enum class End { open, ended };

struct DecodeCase {
  const char* what;
  std::vector<std::u16string> reads;  // what the console returns, read by read
  std::u16string units;               // everything joined before the input ended
  End end;
  std::size_t reads_taken;  // reads joined until it ended
};

TEST(ConsoleInputJoiner, JoinsReadsIntoWholeCharactersAndEndsOnCtrlZ) {
  // Cases marked open run out of reads without the joiner reporting an end. Literals that have a
  // "b" after \x1a are split in two, because a hex escape would take the "b" as another digit.
  const DecodeCase cases[] = {
      {"typed line, then Ctrl+Z at the start of a read",
       {u"h\u00e9llo \u20ac\r\n", u"\x1a"},
       u"h\u00e9llo \u20ac\r\n",
       End::ended,
       2},
      {"a pair within one read is one character",
       {u"\U0001F600\r\n", u""},
       u"\U0001F600\r\n",
       End::ended,
       2},
      {"a pair split between two reads is one character",
       {u"a\xD83D", u"\xDE00z", u"\x1a"},
       u"a\U0001F600z",
       End::ended,
       3},
      {"a read of only the first half yields nothing yet, but does not end the input",
       {u"\xD83D", u"\xDE00", u""},
       u"\U0001F600",
       End::ended,
       3},
      {"Ctrl+Z that ends a read with text is dropped; the input goes on",
       {u"ab\x1a", u"cd\r\n", u"\x1a"},
       u"abcd\r\n",
       End::ended,
       3},
      {"Ctrl+Z inside a read is typed text",
       {u"a\x1a"
        u"b",
        u""},
       u"a\x1a"
       u"b",
       End::ended,
       2},
      {"only the last of two Ctrl+Z is dropped", {u"\x1a\x1a"}, u"\x1a", End::open, 1},
      {"a read that returns nothing ends the input", {u"", u"never read"}, u"", End::ended, 1},
      // Surrogates without their partners are passed on as they came, for the conversion to
      // refuse.
      {"a second half without a first", {u"ok", u"a\xDE00"}, u"oka\xDE00", End::open, 2},
      {"a first half followed by a letter", {u"\xD83Dx"}, u"\xD83Dx", End::open, 1},
      {"a first half whose next read starts with a letter",
       {u"\xD83D", u"x"},
       u"\xD83Dx",
       End::open,
       2},
      {"two first halves in a row", {u"\xD83D\xD83D\xDE00"}, u"\xD83D\xD83D\xDE00", End::open, 1},
      {"the input ends while half a pair waits: the half comes out with the end",
       {u"\xD83D", u"\x1a"},
       u"\xD83D",
       End::ended,
       2},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new joiner, since one may still hold half a pair when its reads run out.
    ConsoleInputJoiner joiner;
    std::u16string units;
    End end = End::open;
    std::size_t reads_taken = 0;
    for (const std::u16string& read : c.reads) {
      const ConsoleInputJoiner::Step step = joiner.join(read);
      ++reads_taken;
      // Units are added before the end is checked because the ending step can carry some: after a
      // lone 0xD83D, the Ctrl+Z read ends the input and also hands out the waiting half.
      units += step.units;
      if (step.ended) {
        end = End::ended;
        // Leaves later reads untouched, so the case with "never read" counts one read, not two.
        break;
      }
    }
    EXPECT_EQ(units, c.units);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(reads_taken, c.reads_taken);
  }
}

TEST(ConsoleText, MapsUnitsWrittenBackOntoWholeCharacters) {
  // 'a' (1 byte, 1 unit), e-acute (2, 1), euro (3, 1), grinning face (4 bytes, 2 units).
  const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  struct Case {
    std::size_t units;
    std::size_t bytes;
  };
  // Three units cover the letter, the e-acute and the euro, 1 + 2 + 3 = 6 bytes. The text has five
  // units, so 99 asks for more than there is and gets the full 10 bytes.
  const Case cases[] = {{0, 0},
                        {1, 1},
                        {2, 3},
                        {3, 6},
                        // Half of the pair was taken: the character counts as not written.
                        {4, 6},
                        {5, 10},
                        {99, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_length_of_utf16_prefix(text, c.units), c.bytes) << c.units << " units";
  }
}

TEST(ConsoleText, CutsLongTextOnlyBetweenCharacters) {
  const std::string text =
      "ab\xe2\x82\xac"
      "c";  // the euro sign takes bytes 2 to 4
  struct Case {
    std::size_t limit;
    std::size_t length;
  };
  // Limits 3 and 4 fall inside the euro sign and drop back to 2, the byte where it starts; 5 takes
  // it whole. A limit beyond the text gives the text's own length, 6.
  const Case cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 2}, {5, 5}, {6, 6}, {100, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(complete_utf8_prefix_length(text, c.limit), c.length) << "limit " << c.limit;
  }
}

}  // namespace
}  // namespace korvastel::platform
