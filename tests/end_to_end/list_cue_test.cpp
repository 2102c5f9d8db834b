// A disc dumped as track files and its cue sheet: one image, the tracks read in the sheet's order
// as one stream, equal to the tracks put together and hashed by the tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "list_fixtures.h"
#include "reference_sha1.h"
#include "tool_runner.h"

namespace korvastel::testing {
namespace {

// Two tracks: a lead-in in the first, the data across both, a lead-out in the second; the first
// ends in the middle of a run of zeros that belongs to the data.
const std::string TRACK_1 = std::string(8, '\0') + std::string("\x11\x22\x33\x44\0\0\0\0", 8);
const std::string TRACK_2 = std::string("\0\0\0\0\x55\x66\x77\x88", 8) + std::string(12, '\0');
const std::string SHEET =
    "REM dumped in two tracks\r\n"
    "FILE \"disc (Track 1).bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"
    "file disc (Track 2).bin binary\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n";

std::string disc_line(const std::string& name) {
  const std::string whole = TRACK_1 + TRACK_2;
  const std::string data = whole.substr(8, whole.size() - 8 - 12);
  return sha1_hex(data) + "  +2  " + name + "\n";
}

TEST(ListCue, ASheetIsOneImageOfItsTracksInOrder) {
  ScratchFolder scratch;
  std::filesystem::create_directories(scratch.path() + "/dumps/disc");
  scratch.write_file("dumps/disc/disc (Track 1).bin", TRACK_1);
  scratch.write_file("dumps/disc/disc (Track 2).bin", TRACK_2);
  scratch.write_file("dumps/disc/disc.cue", SHEET);
  scratch.write_file("dumps/single.bin", image_bytes(1));
  scratch.write_file("whole.img", TRACK_1 + TRACK_2);

  // The tool on the tracks put together gives the same digest and start.
  const Outcome tool = run_tool({.arguments = {"whole.img"}, .working_directory = scratch.path()});
  ASSERT_EQ(tool.exit_status, 0) << tool.standard_error;
  EXPECT_EQ(tool.standard_output->substr(0, 64),
            "Korvastel Hash (SHA-1): " + disc_line("").substr(0, 40));

  // The walk takes the sheet and leaves out its tracks.
  const std::string expected =
      OPENING + disc_line("dumps/disc/disc.cue") + image_line(1, "dumps/single.bin") + closing(2);
  const Outcome made = run_list({"make", "dumps"}, scratch.path());
  EXPECT_EQ(made.exit_status, 0) << made.standard_error;
  EXPECT_EQ(made.standard_output, expected);

  // A track named on the command line is listed on its own.
  const Outcome named =
      run_list({"make", "dumps/disc/disc (Track 2).bin", "dumps/disc"}, scratch.path());
  EXPECT_EQ(named.exit_status, 0) << named.standard_error;
  EXPECT_EQ(named.standard_output, OPENING + sha1_hex(std::string("\x55\x66\x77\x88", 4)) +
                                       "  +1  dumps/disc/disc (Track 2).bin\n" +
                                       disc_line("dumps/disc/disc.cue") + closing(2));

  // check and match take a listed sheet the same way; the whole image matches it.
  scratch.write_file("dumps.list", expected);
  const Outcome checked = run_list({"check", "dumps.list"}, scratch.path());
  EXPECT_EQ(checked.exit_status, 0) << checked.standard_error;
  EXPECT_EQ(checked.standard_output, "dumps/disc/disc.cue: OK\ndumps/single.bin: OK\n");
  const Outcome matched = run_list({"match", "dumps.list", "whole.img"}, scratch.path());
  EXPECT_EQ(matched.exit_status, 0) << matched.standard_error;
  EXPECT_EQ(matched.standard_output, "whole.img: MATCHES dumps/disc/disc.cue\n");
}

TEST(ListCue, ASheetWhoseTracksCannotAllBeReadFailsNamingTheTrack) {
  ScratchFolder scratch;
  scratch.write_file("a.bin", TRACK_1);
  scratch.write_file("odd.bin", "abc");
  const std::string missing = TOOL_IS_WINDOWS
                                  ? R"(error 2 (not found): "File not found.")"
                                  : R"(error 2 (not found): "No such file or directory")";
  struct Case {
    const char* what;
    std::string sheet;
    std::string failure;
  };
  const Case cases[] = {
      {"a missing track", "FILE \"a.bin\" BINARY\nFILE \"gone.bin\" BINARY\n",
       "track \"gone.bin\": could not read the input: " + missing},
      {"an audio track of another type", "FILE \"a.bin\" BINARY\nFILE \"b.wav\" WAVE\n",
       "track \"b.wav\" is WAVE, not BINARY: only raw binary tracks are part of a disc's image"},
      {"a byte-swapped track", "FILE \"a.bin\" MOTOROLA\n",
       "track \"a.bin\" is MOTOROLA, not BINARY: only raw binary tracks are part of a disc's "
       "image"},
      {"tracks whose length together is no whole sample",
       "FILE a.bin BINARY\nFILE odd.bin BINARY\n",
       "the input length is not a multiple of 4: 16 != 19"},
      {"no track at all", "REM empty\n", "the cue sheet names no track file (no FILE line)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.write_file("disc.cue", c.sheet);
    const Outcome made = run_list({"make", "disc.cue"}, scratch.path());
    EXPECT_EQ(made.exit_status, 1);
    EXPECT_EQ(made.standard_error, "disc.cue: FAILED: " + c.failure + "\n");
  }
}

}  // namespace
}  // namespace korvastel::testing
