#include "list/workers.h"

namespace korvastel::list {

unsigned processor_count() {
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : count;  // the system could not say
}

}  // namespace korvastel::list
