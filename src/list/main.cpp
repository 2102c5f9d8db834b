/*
 * Prepares the process and its standard streams before run_list() uses them.
 */
#include "list/list_run.h"
#include "platform/process_start.h"

int main(int argc, char** argv) {
  korvastel::platform::start_process();
  korvastel::platform::hold_missing_standard_streams();
  return korvastel::list::run_list(korvastel::platform::arguments(argc, argv));
}
