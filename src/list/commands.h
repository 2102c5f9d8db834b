// The commands of korvastel-hash-list, each in a file of its own; each returns the exit status.
#pragma once

#include "list/options.h"

namespace korvastel::list {

// Lists the images found under the operands, on standard output or in the file of --output.
int make_list(const Options& options);

// Checks the images of each list named by the operands.
int check_lists(const Options& options);

// Looks the images found under the operands after the first up among the first's, by digest.
int match_images(const Options& options);

// Adds to the list named first the images found under the rest that it does not list yet.
int update_list(const Options& options);

}  // namespace korvastel::list
