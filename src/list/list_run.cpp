/*
 * Reads the command line, answers wrong use, help and version at once, and otherwise starts SHA-1
 * and hands over to the command asked for. The commands return their own exit status. The
 * exceptions that end a run early, OutputFailure and FatalFailure, are turned into a message and a
 * status here, so a command may throw them from its own depth.
 */
#include "list/list_run.h"

#include "base/fatal_failure.h"
#include "korvastel_hash/sha1.h"
#include "list/commands.h"
#include "list/exit_status.h"
#include "list/list_output.h"
#include "list/messages.h"
#include "list/options.h"

namespace korvastel::list {

int run_list(const std::vector<platform::NativeString>& arguments) {
  const CommandLine line = parse_command_line(arguments);
  // Help and version are inside the try as well, since write_output_line() can throw for them too.
  try {
    switch (line.asks) {
      case CommandLine::Asks::wrong_use: return wrong_use(line.why);
      case CommandLine::Asks::help:
        write_output_line(help_text());
        return exit_status(RunOutcome::all_well);
      case CommandLine::Asks::version:
        write_output_line(version_line());
        return exit_status(RunOutcome::all_well);
      case CommandLine::Asks::run: break;
    }
    // Before the workers: the library sets itself up once, on one thread.
    start_sha1();
    switch (line.options.command) {
      case Command::make: return make_list(line.options);
      case Command::check: return check_lists(line.options);
      case Command::match: return match_images(line.options);
      case Command::update: return update_list(line.options);
    }
    // Reached only with a command value that is none of the four above.
    return exit_status(RunOutcome::wrong_use);
  } catch (const OutputFailure& failure) {
    // An empty message means that the reader of the output went away: nothing is told, but the
    // status still says that the output failed.
    if (!failure.message.empty()) {
      tell(failure.message);
    }
    return exit_status(RunOutcome::output_failed);
  } catch (const FatalFailure& failure) {
    tell(failure.message());
    return exit_status(RunOutcome::not_all_well);
  }
}

}  // namespace korvastel::list
