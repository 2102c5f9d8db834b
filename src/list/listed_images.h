// A list as check, match and update use it: read (from a file or standard input), its faults
// told, and each of its names turned into the image it stands for.
#pragma once

#include <optional>
#include <string>

#include "list/image_check.h"
#include "list/list_file.h"
#include "platform/native_string.h"

namespace korvastel::list {

struct ListInUse {
  platform::NativeString path;
  std::string shown;  // the list's name in messages
  ParsedList list;
  platform::NativeString base;  // where names that are not rooted are looked up
  bool streamed = false;        // read from standard input, a pipe or a character device
};

// Reads the list at `path` ("-": standard input) and tells its malformed lines on standard
// error. Names are looked up under `base` when given; else in the list's own folder for a list
// made by this program, which so moves with its collection; in the current folder for a list
// read as a stream, or made by the earlier script (as that script looked them up). Nothing,
// told why, when the list cannot be read.
std::optional<ListInUse> read_list_in_use(const platform::NativeString& path,
                                          const std::optional<platform::NativeString>& base);

// Tells on standard error what makes the list incomplete (no image, cut short, a closing count
// that does not match) and returns whether it is whole.
bool tell_whether_whole(const ListInUse& list);

// The path of a listed image: a rooted name as it is, any other under the list's base.
platform::NativeString listed_path(const ListInUse& list, const platform::NativeString& name);

// Hashes the disc a listed name stands for. On a system whose separator is "/", a name with "\"
// that does not exist as written is looked for again with "\" read as "/": lists that earlier
// releases made on Windows.
// Each read's bytes are added to `bytes_read`, when given.
HashedImage hash_listed(const ListInUse& list, const ListedImage& image,
                        std::atomic<std::uint64_t>* bytes_read = nullptr);

// The bytes hash_listed would read, for progress; 0 for what cannot be looked at.
std::uint64_t listed_size(const ListInUse& list, const ListedImage& image);

// ", start +N (listed +M)" when the image's start differs from the listed one, else "".
std::string start_note(const KorvastelResult& result, const ListedImage& listed);

}  // namespace korvastel::list
