// A cue sheet: the text that names the track files of a disc dumped as several files. Read here
// as text alone; the disc is those files, read in the sheet's order as one stream.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvastel::list {

struct CueTrackFile {
  std::string name;  // as the sheet writes it, quotes taken off
  std::string type;  // BINARY, WAVE, MOTOROLA..., as written
};

// The track files that the FILE lines of `text` name, in order, or why the text is not a sheet
// that names any. Other lines are left to players; a byte-order mark, CR LF and keywords in any
// case are taken as they come.
std::variant<std::vector<CueTrackFile>, std::string> parse_cue_sheet(std::string_view text);

// Whether a track of `type` holds raw bytes that are part of the disc's image.
bool is_binary_track(std::string_view type);

}  // namespace korvastel::list
