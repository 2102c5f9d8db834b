// The commands of korvastel-hash-list, each in a file of its own; each returns the exit status.
#pragma once

#include "list/options.h"

namespace korvastel::list {

// Lists the images found under the operands on standard output.
int make_list(const Options& options);

// Checks the images of each list named by the operands.
int check_lists(const Options& options);

}  // namespace korvastel::list
