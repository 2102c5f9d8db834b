// A list as check, match and update use it: read (from a file or standard input), its faults
// told, and each of its names turned into the image it stands for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "list/image_check.h"
#include "list/list_file.h"
#include "platform/native_string.h"

namespace korvastel::list {

struct ListInUse {
  platform::NativeString path;
  std::string shown;  // the list's name in messages
  ParsedList list;
  // Where names that are not rooted are looked up: under `base` (--base, or the current folder
  // when empty), but for the images of a part made by this program in a list read from a file,
  // which are looked up in the list's own folder.
  platform::NativeString base;
  platform::NativeString list_folder;
  std::vector<bool> in_list_folder;  // one for each image
  bool streamed = false;             // read from standard input, a pipe or a character device
};

// Reads the list at `path` ("-": standard input) and tells its malformed lines on standard
// error. Names are looked up under `base` when given; else in the list's own folder for a list
// (or a part of a joined one) made by this program, which so moves with its collection; in the
// current folder for a list read as a stream, or made by the earlier script (as that script
// looked them up). Nothing, told why, when the list cannot be read.
std::optional<ListInUse> read_list_in_use(const platform::NativeString& path,
                                          const std::optional<platform::NativeString>& base);

// Tells on standard error what makes the list incomplete (no image, a part cut short, a closing
// count that does not match its part) and returns whether it is whole.
bool tell_whether_whole(const ListInUse& list);

// What a summary line adds for the list's malformed lines ("; 2 malformed lines"), or "" when
// it has none.
std::string malformed_note(const ListInUse& list);

// The path of the list's image number `image`, named `name`: a rooted name as it is, any other
// under the folder it is looked up in.
platform::NativeString listed_path(const ListInUse& list, std::size_t image,
                                   const platform::NativeString& name);

// Hashes the disc a listed name stands for. On a system whose separator is "/", a name with "\"
// that does not exist as written is looked for again with "\" read as "/": lists that earlier
// releases made on Windows.
// Each read's bytes are added to `bytes_read`, when given.
HashedImage hash_listed(const ListInUse& list, std::size_t image,
                        std::atomic<std::uint64_t>* bytes_read = nullptr);

// The bytes hash_listed would read, for progress; 0 for what cannot be looked at.
std::uint64_t listed_size(const ListInUse& list, std::size_t image);

// ", start +N (listed +M)" when the image's start differs from the listed one, else "".
std::string start_note(const KorvastelResult& result, const ListedImage& listed);

}  // namespace korvastel::list
