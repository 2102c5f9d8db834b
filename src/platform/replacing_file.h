// A file written under a name of its own beside its target and renamed over the target only once
// it is complete, so that an interrupted run leaves the target as it was. One file per system
// implements it.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "platform/error_text.h"
#include "platform/native_string.h"

namespace korvastel::platform {

class ReplacingFile {
public:
  // Creates a new file in the folder of `target`, under a name no other file has; the target is
  // not touched yet.
  static std::variant<ReplacingFile, ErrorCode> create_beside(const NativeString& target);

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the new file unless it has replaced the target.
  ~ReplacingFile();

  // Writes all of `text`, or returns the error that stopped it.
  ErrorCode write(std::string_view text);
  // Puts the file's bytes on the disk and renames it over the target; returns the error, and
  // leaves the target as it was, when either fails.
  ErrorCode replace_target();
  // The new file's own name, until it has replaced the target.
  const NativeString& path() const { return path_; }

private:
  ReplacingFile(std::intptr_t handle, NativeString path, NativeString target)
      : handle_(handle), path_(std::move(path)), target_(std::move(target)) {}
  std::intptr_t handle_;
  NativeString path_;
  NativeString target_;
  bool replaced_ = false;
};

}  // namespace korvastel::platform
