// Where make writes its list and check its verdicts: standard output, each line whole.
#pragma once

#include <string>
#include <string_view>

namespace korvastel::list {

// The list or the verdicts could not be written: the run ends at once, with its own status.
struct OutputFailure {
  std::string message;  // empty when the reader went away, which ends the run quietly
};

// Writes `line`, line feed included, to standard output. Throws OutputFailure when the system
// takes it not whole, and when the process has no standard output, where a list or verdicts
// would be lost without a word.
void write_output_line(std::string_view line);

}  // namespace korvastel::list
