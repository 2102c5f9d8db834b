#pragma once

namespace korvastel {

// The whole run: argument rule, input, hash, report. Returns the exit status: 0 after the
// report, 101 after any failure, whose diagnostic goes to standard error.
int run();

}  // namespace korvastel
