// The program's operator new: an allocation that cannot be had ends the process through the
// out-of-memory end instead of throwing.
#include <cstdlib>
#include <new>

#include "platform/out_of_memory.h"

void* operator new(std::size_t size) {
  return korvastel::platform::allocate_or_fail(size);
}

void* operator new[](std::size_t size) {
  return ::operator new(size);
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}
