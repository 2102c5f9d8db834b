// update: new images added to a list, nothing listed hashed again, and a list that an
// interrupted make cut short completed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "list_fixtures.h"
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

// Runs update on lists in different states and compares the file it leaves behind with one put
// together by hand. Kept and new lines must end up in one order by name, under a fresh closing
// count. A list cut short is completed, while one that update cannot write back whole is refused
// and left alone. Each test changes the images or the list between runs, so the order of its steps
// matters.
TEST(ListUpdate, AddsWhatIsNotListedAndKeepsWhatIs) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/dumps/new");
  std::filesystem::create_directories(scratch.path() + "/lists");
  scratch.write_file("dumps/a.img", image_bytes(1));
  scratch.write_file("dumps/c.img", image_bytes(3));
  // Listed lines are kept as they are: this one's image has changed since, and is not hashed.
  const std::string kept = image_line(1, "../dumps/a.img") + image_line(3, "../dumps/c.img");
  scratch.write_file("lists/dumps.list", OPENING + kept + closing(2));
  // Replaced after its line was made: hashing it again would give a line other than image_line(1),
  // and the comparison below would fail.
  scratch.write_file("dumps/a.img", image_bytes(10));
  scratch.write_file("dumps/b.img", image_bytes(2));
  scratch.write_file("dumps/new/d.img", image_bytes(4));
  // Three bytes are not a multiple of 4, so this image fails. The other new images must still be
  // added.
  scratch.write_file("dumps/short.img", "abc");

  const Outcome updated = run_list({"update", "lists/dumps.list", "dumps"}, scratch.path());
  EXPECT_EQ(updated.exit_status, 1);  // short.img
  EXPECT_EQ(updated.standard_output, "");
  EXPECT_EQ(updated.standard_error,
            "dumps/short.img: FAILED: the input length is not a multiple of 4: 0 != 3\n"
            "korvastel-hash-list: lists/dumps.list: 2 images added, 2 kept: 4 images listed\n");
  // b.img goes between the kept lines rather than at the end, and new/d.img follows c.img because
  // "n" sorts after "c". short.img is left out.
  const std::string whole = OPENING + image_line(1, "../dumps/a.img") +
                            image_line(2, "../dumps/b.img") + image_line(3, "../dumps/c.img") +
                            image_line(4, "../dumps/new/d.img") + closing(4);
  EXPECT_EQ(read_file(scratch.path() + "/lists/dumps.list"), whole);

  // Without a path: the folders the names are in. Nothing new: the list stays the same.
  ASSERT_TRUE(std::filesystem::remove(scratch.path() + "/dumps/short.img"));
  // The listed names lead to ../dumps and ../dumps/new. With short.img still there, this run would
  // end with status 1 again.
  const Outcome again = run_list({"update", "dumps.list"}, scratch.path() + "/lists");
  EXPECT_EQ(again.exit_status, 0) << again.standard_error;
  EXPECT_EQ(read_file(scratch.path() + "/lists/dumps.list"), whole);
  scratch.write_file("dumps/new/e.img", image_bytes(5));
  const Outcome found = run_list({"update", "dumps.list"}, scratch.path() + "/lists");
  EXPECT_EQ(found.exit_status, 0) << found.standard_error;
  // The old closing is cut off by its length, then the fifth image and a new count are put on;
  // e.img sorts last, so no other line moves.
  EXPECT_EQ(read_file(scratch.path() + "/lists/dumps.list"),
            whole.substr(0, whole.size() - closing(4).size()) +
                image_line(5, "../dumps/new/e.img") + closing(5));
}

TEST(ListUpdate, CompletesAListThatAnInterruptedMakeCutShort) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/dumps");
  for (unsigned number = 1; number <= 4; ++number) {
    scratch.write_file("dumps/" + std::to_string(number) + ".img", image_bytes(number));
  }
  // As an interrupted make leaves it: the opening and the first lines, no closing count.
  scratch.write_file("dumps.list",
                     OPENING + image_line(1, "dumps/1.img") + image_line(2, "dumps/2.img"));
  // Shows that the list really counts as incomplete before update, so the passing check at the end
  // is update's doing.
  const Outcome cut = run_list({"check", "dumps.list"}, scratch.path());
  EXPECT_EQ(cut.exit_status, 1);
  // No path is given: images 3 and 4 are found through the folder of the two names already listed.
  const Outcome updated = run_list({"update", "dumps.list"}, scratch.path());
  EXPECT_EQ(updated.exit_status, 0) << updated.standard_error;
  std::string whole = OPENING;
  for (unsigned number = 1; number <= 4; ++number) {
    whole += image_line(number, "dumps/" + std::to_string(number) + ".img");
  }
  // The same bytes as a list with all four images made in one go, with no trace of the
  // interruption.
  EXPECT_EQ(read_file(scratch.path() + "/dumps.list"), whole + closing(4));
  const Outcome checked = run_list({"check", "dumps.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
}

TEST(ListUpdate, AListThatCannotBeWrittenBackWholeIsLeftAsItIs) {
  ScratchFolder scratch;
  scratch.write_file("a.img", image_bytes(1));
  struct Case {
    const char* what;
    std::string list;
    std::string refusal;
  };
  // Each list has one fault. The first closes with 0, which is right for no images, so the rubbish
  // line alone is refused; the second lacks the opening; the third counts 2 but holds 1. Unlike a
  // missing count, a wrong one is not repaired.
  const Case cases[] = {
      {"a line that is not a list's", OPENING + "rubbish\n" + closing(0),
       "test.list:2: not a line of a list\nkorvastel-hash-list: test.list: not updated: it holds "
       "lines that are not lines of a list: mend or remove them first"},
      {"made by the earlier script", image_line(2, "b.img"),
       "test.list: not updated: it was not made by this program (its names are relative to the "
       "folder it was made in): make a new list with -o"},
      {"a count that does not match", OPENING + image_line(2, "b.img") + closing(2),
       "test.list: not updated: it closes with a count of 2 images but holds 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.write_file("test.list", c.list);
    // a.img is in the folder and in none of the lists, so an update that went ahead would have a
    // line to add.
    const Outcome outcome = run_list({"update", "test.list", "."}, scratch.path());
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.standard_error, "korvastel-hash-list: " + c.refusal + "\n");
    // Compared byte for byte: a refusal must not rewrite the list, not even partly.
    EXPECT_EQ(read_file(scratch.path() + "/test.list"), c.list);
  }
}

}  // namespace
}  // namespace korvastel::testing
