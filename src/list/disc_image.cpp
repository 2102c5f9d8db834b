/*
 * Hashes a disc that is either one image file or a cue sheet naming track files, which are fed to
 * one hasher in the sheet's order. read_sheet turns a sheet into track paths or a ready-made
 * refusal, and the path list, the size and the hash of a sheet are built on it. hash_disc checks
 * the track types first, then opens and reads one track at a time. Refused files, and a
 * FatalFailure raised while tracks are read or the hash is finished, become a HashedImage that
 * says why.
 */
#include "list/disc_image.h"

#include <variant>

#include "base/fatal_failure.h"
#include "base/system_error_text.h"
#include "input/feed_input.h"
#include "list/cue_sheet.h"
#include "list/image_names.h"
#include "list/list_paths.h"
#include "list/text_file.h"
#include "platform/file_facts.h"
#include "platform/file_names.h"
#include "platform/input_source.h"

namespace korvastel::list {

namespace {

// Cue sheets are a few KiB; a file this large named *.cue is something else, and is not read
// into memory whole.
constexpr std::size_t CUE_SHEET_LIMIT = std::size_t{1} << 20;

using NotOpened = platform::InputSource::NotOpened;

struct Track {
  std::string name;  // as the sheet writes it
  std::string type;
  platform::NativeString path;
};

struct Sheet {
  std::vector<Track> tracks;
  HashedImage refused;  // when `tracks` is empty: why
};

Sheet read_sheet(const platform::NativeString& path) {
  auto opened = platform::InputSource::open_image(path);
  if (const auto* refused = std::get_if<NotOpened>(&opened)) {
    switch (refused->reason) {
      case NotOpened::Reason::missing:
        // Only a sheet that is itself missing counts as missing; a missing track later makes the
        // disc failed.
        return {{}, {HashedImage::Outcome::missing, {}, read_error_message(refused->error)}};
      case NotOpened::Reason::not_a_file:
        return {{}, {HashedImage::Outcome::failed, {}, not_a_file_message(refused->kind)}};
      case NotOpened::Reason::failed: break;
    }
    return {{}, {HashedImage::Outcome::failed, {}, read_error_message(refused->error)}};
  }
  const TextRead text = read_text(std::get<platform::InputSource>(opened), CUE_SHEET_LIMIT);
  if (!text.text) {
    return {{}, {HashedImage::Outcome::failed, {}, "the cue sheet: " + text.failure}};
  }
  auto files = parse_cue_sheet(*text.text);
  if (const auto* why = std::get_if<std::string>(&files)) {
    return {{}, {HashedImage::Outcome::failed, {}, *why}};
  }
  // parse_cue_sheet never returns an empty list, so this sheet gets at least one track and cannot
  // be taken for a refusal.
  Sheet sheet;
  const platform::NativeString folder = folder_part(path);
  for (CueTrackFile& file : std::get<std::vector<CueTrackFile>>(files)) {
    const std::optional<platform::NativeString> name = platform::native_name(file.name);
    if (!name) {
      // Tracks gathered so far are dropped, since a disc without this one would be incomplete.
      return {{},
              {HashedImage::Outcome::failed,
               {},
               "track \"" + file.name + "\": the name is not valid UTF-8"}};
    }
    // A relative name is taken from the sheet's own folder, not from the working directory.
    sheet.tracks.push_back({std::move(file.name), std::move(file.type),
                            platform::is_rooted_path(*name) ? *name : joined_path(folder, *name)});
  }
  return sheet;
}

// Opens a track where the sheet puts it, or, made on Windows, where its "\" put it.
std::variant<platform::InputSource, NotOpened> open_track(const platform::NativeString& path) {
  auto opened = platform::InputSource::open_image(path);
  const auto* refused = std::get_if<NotOpened>(&opened);
  if (refused != nullptr && refused->reason == NotOpened::Reason::missing) {
    if (const auto other = with_backslashes_as_separators(path)) {
      auto again = platform::InputSource::open_image(*other);
      // Any answer but missing is returned, so a file found there but refused gives its own error;
      // if both are missing, the first refusal stands.
      if (!std::holds_alternative<NotOpened>(again) ||
          std::get<NotOpened>(again).reason != NotOpened::Reason::missing) {
        return again;
      }
    }
  }
  return opened;
}

std::string refusal_message(const NotOpened& refused) {
  return refused.reason == NotOpened::Reason::not_a_file ? not_a_file_message(refused.kind)
                                                         : read_error_message(refused.error);
}

}  // namespace

bool is_cue_sheet(const platform::NativeString& path) {
  return matches_pattern(path, platform::native_ascii("*.cue"));
}

// A refused sheet yields no paths, and the reason is lost here; hash_disc is what reports it.
std::vector<platform::NativeString> cue_track_paths(const platform::NativeString& path) {
  std::vector<platform::NativeString> paths;
  for (Track& track : read_sheet(path).tracks) {
    paths.push_back(std::move(track.path));
  }
  return paths;
}

std::uint64_t disc_size(const platform::NativeString& path) {
  if (!is_cue_sheet(path)) {
    return platform::file_size(path).value_or(0);
  }
  std::uint64_t size = 0;
  for (const platform::NativeString& track : cue_track_paths(path)) {
    // An unknown size counts as 0, so the sum can fall short of the true size.
    size += platform::file_size(track).value_or(0);
  }
  return size;
}

HashedImage hash_disc(const platform::NativeString& path, std::atomic<std::uint64_t>* bytes_read) {
  if (!is_cue_sheet(path)) {
    return hash_image(path, bytes_read);
  }
  Sheet sheet = read_sheet(path);
  if (sheet.tracks.empty()) {
    return sheet.refused;
  }
  // Every track is looked at before any is read: a sheet that cannot be whole fails at once.
  for (const Track& track : sheet.tracks) {
    if (!is_binary_track(track.type)) {
      return {HashedImage::Outcome::failed,
              {},
              "track \"" + track.name + "\" is " + track.type +
                  ", not BINARY: only raw binary tracks are part of a disc's image"};
    }
  }
  try {
    // One hasher spans all tracks, so a sample may cross a border: tracks of 10 and 6 bytes make
    // 16 bytes, four samples, though neither length is a multiple of 4.
    KorvastelHasher hasher;
    for (const Track& track : sheet.tracks) {
      auto opened = open_track(track.path);
      if (const auto* refused = std::get_if<NotOpened>(&opened)) {
        return {HashedImage::Outcome::failed,
                {},
                "track \"" + track.name + "\": " + refusal_message(*refused)};
      }
      try {
        feed_input(std::get<platform::InputSource>(opened), hasher, bytes_read);
      } catch (const FatalFailure& failure) {
        // Caught here rather than below so that the message can name the track.
        return {
            HashedImage::Outcome::failed, {}, "track \"" + track.name + "\": " + failure.message()};
      }
    }
    // finish judges the joined length and content, so its failure concerns the whole disc and is
    // caught below without a track name.
    return {HashedImage::Outcome::hashed, std::move(hasher).finish(), {}};
  } catch (const FatalFailure& failure) {
    return {HashedImage::Outcome::failed, {}, failure.message()};
  }
}

}  // namespace korvastel::list
