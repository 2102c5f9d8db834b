// What a run of korvastel-hash-list came to, and the one table that turns it into the exit status.
#pragma once

namespace korvastel::list {

enum class RunOutcome {
  all_well,         // every image listed, OK or matched; --help, --version
  not_all_well,     // an image failed, differs, is missing, unknown or not found; a list with
                    // malformed lines, cut short or miscounted; a list left as it is; a failure
                    // that ended the run
  wrong_use,        // the command line is wrong
  list_unreadable,  // a list named on the command line cannot be read
  output_failed,    // the list or the verdicts could not be written to standard output
};

// The exit status of `outcome`, as the manual page's EXIT STATUS lists them: a larger status
// for a graver outcome, so that a run of several lists ends with the gravest.
constexpr int exit_status(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::all_well: return 0;
    case RunOutcome::not_all_well: return 1;
    case RunOutcome::wrong_use: return 2;
    case RunOutcome::output_failed: return 3;
    // Kept apart from wrong use by name only: the manual page has always given it status 2.
    case RunOutcome::list_unreadable: return 2;
  }
  return 1;
}

}  // namespace korvastel::list
