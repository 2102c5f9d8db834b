// The images that make's arguments stand for.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/file_names.h"
#include "platform/native_string.h"

namespace korvastel::list {

struct FoundImages {
  std::vector<platform::NativeString> paths;  // in the order found
  std::vector<std::string> problems;          // "<folder>: FAILED: <message>", one a folder
  // The folders walked and the files named, so that one named again under another spelling
  // (dumps, ./dumps, dumps/, a bind mount) is taken once, as first named.
  std::set<platform::FileIdentity> taken;
};

// Adds what `argument` stands for to `found`: a folder's files whose names match `patterns`, in
// its folders too, however deep; anything else named as it is, whatever its name, so that the
// hash of what is not an image fails with the tool's message. A symbolic link to a folder met
// inside a folder is not walked, so no link leads the walk in a loop or twice over the same
// images; one given as the argument is. Windows expands the argument's wildcards first. A folder
// or file already taken is passed over.
void find_images(const platform::NativeString& argument,
                 const std::vector<platform::NativeString>& patterns, FoundImages& found);

}  // namespace korvastel::list
