// One image hashed in-process, as the tool would hash it, or why it was not.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "korvastel_hash/korvastel_hash.h"
#include "platform/native_string.h"

namespace korvastel::list {

struct HashedImage {
  enum class Outcome {
    hashed,
    missing,  // the name does not exist
    failed,   // `message` says why, in the tool's words
  };
  Outcome outcome = Outcome::failed;
  KorvastelResult result;
  std::string message;
};

// Opens `path` (only a regular file or a block device), reads it through the tool's read loop
// and hashes it. Safe to call from several threads at once, once start_sha1() has run.
// Each read's bytes are added to `bytes_read`, when given.
HashedImage hash_image(const platform::NativeString& path,
                       std::atomic<std::uint64_t>* bytes_read = nullptr);

}  // namespace korvastel::list
