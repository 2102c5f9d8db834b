// match: dumps looked up in someone else's list by their digests, whatever their names, and the
// audit of what the list holds that no dump matched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "list_fixtures.h"
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

TEST(ListMatch, DumpsAreFoundByTheirDigestWhateverTheirNames) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/mine/sub");
  // Their list: names of their own, one disc under two names, one I lack.
  scratch.write_file("reference.list", OPENING + image_line(1, "Game (Europe).bin") +
                                           image_line(2, "Other (Japan).bin") +
                                           image_line(2, "Other (Rev 1).bin") +
                                           image_line(3, "Missing (USA).bin") + closing(4));
  scratch.write_file("mine/game_eu.img", image_bytes(1));
  // The same data after a longer lead-in: the starts differ, the disc is the same.
  scratch.write_file("mine/sub/other.iso", std::string(400, '\0') + image_bytes(2));
  scratch.write_file("mine/unknown.img", image_bytes(9));
  scratch.write_file("mine/notes.txt", "not an image");
  scratch.write_file("mine/short.img", "abc");

  const std::string other_start = ", start +" + std::to_string(100 + 2) + " (listed +2)";
  const std::string game = "mine/game_eu.img: MATCHES Game (Europe).bin\n";
  const std::string other = "mine/sub/other.iso: MATCHES Other (Japan).bin" + other_start +
                            "\nmine/sub/other.iso: MATCHES Other (Rev 1).bin" + other_start + "\n";
  // In the order of their names, as make lists them.
  const Outcome matched = run_list({"match", "reference.list", "mine"}, scratch.path());
  EXPECT_EQ(matched.exit_status, 1);
  EXPECT_EQ(matched.standard_output,
            game + "mine/short.img: FAILED: the input length is not a multiple of 4: 0 != 3\n" +
                other + "mine/unknown.img: UNKNOWN\n");
  EXPECT_EQ(matched.standard_error,
            "korvastel-hash-list: match reference.list: 4 images: 2 MATCHES, 1 UNKNOWN, 1 "
            "FAILED\n");

  // The audit: then every listed image that no dump matched. Named files are taken whatever
  // their names.
  const Outcome audit =
      run_list({"match", "--all", "reference.list", "mine/sub/other.iso", "mine/game_eu.img"},
               scratch.path());
  EXPECT_EQ(audit.exit_status, 1);
  EXPECT_EQ(audit.standard_output, game + other + "Missing (USA).bin: NOT FOUND\n");
  EXPECT_EQ(audit.standard_error,
            "korvastel-hash-list: match reference.list: 2 images: 2 MATCHES, 0 UNKNOWN, 0 "
            "FAILED; 1 of 4 listed images NOT FOUND\n");

  // Every dump known and, with --all, every listed image found: status 0; -q keeps it quiet.
  const Outcome known =
      run_list({"match", "-q", "reference.list", "mine/game_eu.img"}, scratch.path());
  EXPECT_EQ(known.exit_status, 0) << known.standard_error;
  EXPECT_EQ(known.standard_output, "");
  scratch.write_file("mine/missing.bin", image_bytes(3));
  const Outcome whole = run_list({"match", "--all", "--name", "*.bin", "--name=*.iso",
                                  "reference.list", "mine", "mine/game_eu.img"},
                                 scratch.path());
  EXPECT_EQ(whole.exit_status, 0) << whole.standard_error;
}

TEST(ListMatch, WrongUseAndListsThatCannotBeRead) {
  ScratchFolder scratch;
  scratch.write_file("a.img", image_bytes(1));
  const Outcome no_path = run_list({"match", "reference.list"}, scratch.path());
  EXPECT_EQ(no_path.exit_status, 2);
  EXPECT_TRUE(no_path.standard_error.starts_with(
      "korvastel-hash-list: match needs a list and a file or folder\n"))
      << no_path.standard_error;
  const Outcome no_list = run_list({"match", "missing.list", "a.img"}, scratch.path());
  EXPECT_EQ(no_list.exit_status, 2);
  EXPECT_EQ(no_list.standard_output, "");
  // A list cut short is no reference for an audit: matched, but not well.
  scratch.write_file("cut.list", OPENING + image_line(1, "x.bin"));
  const Outcome cut = run_list({"match", "cut.list", "a.img"}, scratch.path());
  EXPECT_EQ(cut.exit_status, 1);
  EXPECT_EQ(cut.standard_output, "a.img: MATCHES x.bin\n");
  EXPECT_NE(cut.standard_error.find("cut.list: the list is cut short"), std::string::npos);
}

}  // namespace
}  // namespace korvastel::testing
