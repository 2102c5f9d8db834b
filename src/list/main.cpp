#include "list/list_run.h"
#include "platform/process_start.h"

int main(int argc, char** argv) {
  korvastel::platform::start_process();
  return korvastel::list::run_list(korvastel::platform::arguments(argc, argv));
}
