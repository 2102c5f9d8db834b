/*
 * Routes the program's global new and delete to malloc and free, with two shared atomics through
 * which an open watch makes new count the request and throw instead.
 */
#include "allocation_watch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_attempts{0};
}  // namespace

namespace korvastel::testing {

AllocationWatch::AllocationWatch() {
  g_attempts = 0;
  g_watching = true;
}

AllocationWatch::~AllocationWatch() {
  g_watching = false;
}

std::size_t AllocationWatch::attempts() const {
  return g_attempts;
}

}  // namespace korvastel::testing

void* operator new(std::size_t size) {
  if (g_watching) {
    ++g_attempts;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for an exhausted heap here, so a request for no
  // bytes asks for one.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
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
