// Cue sheets read as text, and the names of lists: their separators and where they are relative to.
#include "list/cue_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "list/list_paths.h"
#include "platform/file_names.h"

namespace korvastel::list {
namespace {

// Flattens both outcomes of the parser into one string, so a single table can expect either files,
// as in "[a.bin|BINARY]", or a refusal with its exact reason.
std::string files_of(std::string_view text) {
  // The result needs a name of its own: the pointer to the reason and the loop over the files both
  // refer into it.
  auto parsed = parse_cue_sheet(text);
  if (const auto* why = std::get_if<std::string>(&parsed)) {
    return "refused: " + *why;
  }
  std::string shown;
  for (const CueTrackFile& file : std::get<std::vector<CueTrackFile>>(parsed)) {
    shown += "[" + file.name + "|" + file.type + "]";
  }
  return shown;
}

TEST(CueSheet, NamesItsTrackFilesInOrderWhateverTheirSpelling) {
  struct Case {
    const char* what;
    std::string text;
    std::string files;
  };
  const Case cases[] = {
      {"quoted names, tracks and indexes between",
       "REM GENRE Game\nFILE \"disc (Track 1).bin\" BINARY\n  TRACK 01 MODE1/2352\n"
       "    INDEX 01 00:00:00\nFILE \"disc (Track 2).bin\" BINARY\n  TRACK 02 AUDIO\n",
       "[disc (Track 1).bin|BINARY][disc (Track 2).bin|BINARY]"},
      {"unquoted names, one with a blank, keywords in lower case, CR LF, a byte-order mark",
       "\xEF\xBB\xBF"
       "file a.bin binary\r\n\tFile my disc.bin Binary\r\n",
       "[a.bin|binary][my disc.bin|Binary]"},
      {"other types are named as written", "FILE \"x.wav\" WAVE\nFILE y.bin MOTOROLA\n",
       "[x.wav|WAVE][y.bin|MOTOROLA]"},
      {"a quoted name with the type straight after", "FILE \"a.bin\"BINARY\n",
       "refused: line 1 of the cue sheet has no blank between the quoted name and the type"},
      {"an unclosed quote", "TITLE x\nFILE \"a.bin BINARY\n",
       "refused: line 2 of the cue sheet opens a quoted name that it does not close"},
      {"a file without a type", "FILE a.bin\n",
       "refused: line 1 of the cue sheet names no file and type: FILE \"<name>\" <type>"},
      {"no FILE line: an image named .cue", std::string("\x01\x02\x00\x5a", 4) + "abc",
       "refused: the cue sheet is not text: line 1 holds a NUL byte"},
      {"no FILE line at all", "REM nothing\nFILENAME x\n",
       "refused: the cue sheet names no track file (no FILE line)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(files_of(c.text), c.files);
  }
  // The type is matched whatever its case but as a whole word, so a longer word that starts the
  // same is no match.
  EXPECT_TRUE(is_binary_track("binary"));
  EXPECT_FALSE(is_binary_track("BINARYX"));
}

using platform::native_ascii;

TEST(ListPaths, NamesRelativeToTheListsFolder) {
  struct Case {
    const char* folder;
    const char* path;
    const char* relative;
  };
  // Paths are simplified before they are compared: "/c/./x/../dumps//a.img" becomes
  // "/c/dumps/a.img", which from "/c" is "dumps/a.img". Each folder left behind costs one "..",
  // hence three from "/c/a/b/c" to "/c".
  const Case cases[] = {
      {"/c/lists", "/c/dumps/a.img", "../dumps/a.img"},
      {"/c/lists/", "/c/lists/a.img", "a.img"},
      {"/c", "/c/./x/../dumps//a.img", "dumps/a.img"},
      {"/c/a/b/c", "/c/a.img", "../../../a.img"},
      {"/", "/a.img", "a.img"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(relative_path(native_ascii(c.folder), native_ascii(c.path)),
              native_ascii(c.relative));
  }
  // Another drive has no relative path to it.
  EXPECT_EQ(relative_path(native_ascii("C:/lists"), native_ascii("D:/dumps/a.img")),
            native_ascii("D:/dumps/a.img"));
  // Drive letters match whatever their case, so c: and C: count as one drive.
  EXPECT_EQ(relative_path(native_ascii("c:/lists"), native_ascii("C:/dumps/a.img")),
            native_ascii("../dumps/a.img"));
}

TEST(ListPaths, BackslashesAreSeparatorsOnlyWhereTheSystemDoesNotTakeThem) {
  // An empty result means there is no second spelling of the path to try.
  const auto other = with_backslashes_as_separators(native_ascii("dumps\\sub\\a.img"));
  if (platform::PATH_SEPARATOR == '/') {
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(*other, native_ascii("dumps/sub/a.img"));
    // Here a backslash is an ordinary character of a file name, so turning it into a slash would
    // name another file.
    EXPECT_EQ(with_list_separators("dumps/a\\b.img"), "dumps/a\\b.img");
  } else {
    EXPECT_FALSE(other.has_value());
    EXPECT_EQ(with_list_separators("dumps\\a.img"), "dumps/a.img");
  }
  // Without a backslash there is nothing to convert, so the result is empty on both kinds of
  // system.
  EXPECT_FALSE(with_backslashes_as_separators(native_ascii("dumps/a.img")).has_value());
}

}  // namespace
}  // namespace korvastel::list
