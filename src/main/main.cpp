#include "main/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  korvastel::platform::start_process(argc, argv);
  return korvastel::run();
}
