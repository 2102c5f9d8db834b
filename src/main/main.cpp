/*
 * Prepares the process first, then exits with the status run() returns.
 */
#include "main/run.h"
#include "platform/process_start.h"

int main(int argc, char** argv) {
  korvastel::platform::start_process();
  return korvastel::run(korvastel::platform::arguments(argc, argv));
}
