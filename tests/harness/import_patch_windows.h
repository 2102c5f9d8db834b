// Points this program's calls of one system function at a stand-in for as long as it lives, so
// that a test can have the system answer as a console does: Wine has no console to give a test
// program, and never reports a console read aborted.
#pragma once

#include <string_view>
#include <vector>

namespace korvastel::testing {

class ImportPatch {
public:
  // `stand_in` must have the signature of the function it replaces.
  ImportPatch(std::string_view function, void* stand_in);
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;
  ~ImportPatch();

  // The system's own function, for a stand-in that passes calls on.
  void* original() const { return original_; }

private:
  std::vector<void**> slots_;  // the program's import table entries for the function
  void* original_ = nullptr;
};

}  // namespace korvastel::testing
