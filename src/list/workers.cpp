#include "list/workers.h"

#include "platform/processors.h"

namespace korvastel::list {

unsigned processor_count() {
  const unsigned count = platform::usable_processor_count();
  return count == 0 ? 1 : count;  // the system could not say
}

std::thread start_thread(std::function<void()> body) {
  return std::thread(std::move(body));
}

}  // namespace korvastel::list
