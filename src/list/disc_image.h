// A disc as the lists take it: one image file, or a cue sheet and the track files it names,
// read in the sheet's order as one stream, so that a disc dumped as tracks hashes as the same
// disc dumped whole.
#pragma once

#include <vector>

#include "list/image_check.h"
#include "platform/native_string.h"

namespace korvastel::list {

// Whether `path` names a cue sheet: its name ends in ".cue", in any case.
bool is_cue_sheet(const platform::NativeString& path);

// The paths of the track files the sheet at `path` names, whatever their type, each where the
// sheet's folder puts it; none when the sheet cannot be read.
std::vector<platform::NativeString> cue_track_paths(const platform::NativeString& path);

// Hashes the disc at `path`: a cue sheet's tracks as one stream, fed to one hasher, any other
// file as hash_image does. A sheet with a track that is missing, cannot be read or is not
// BINARY fails, with a message that names the track and why. Safe on several threads at once.
// Each read's bytes are added to `bytes_read`, when given.
HashedImage hash_disc(const platform::NativeString& path,
                      std::atomic<std::uint64_t>* bytes_read = nullptr);

// The bytes hash_disc would read at `path`: a file's size, or the sum of a sheet's tracks'; 0
// for what cannot be looked at. For progress only.
std::uint64_t disc_size(const platform::NativeString& path);

}  // namespace korvastel::list
