// Preloaded into the collection program: counts the threads it starts, and refuses every start
// past KORVASTEL_TEST_THREADS_ALLOWED as a process limit does (EAGAIN). At exit the count goes
// to the file KORVASTEL_TEST_THREAD_COUNT names.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<unsigned long> started{0};
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*body)(void*), void* argument) {
  const char* allowed = std::getenv("KORVASTEL_TEST_THREADS_ALLOWED");
  if (allowed != nullptr && started >= std::strtoul(allowed, nullptr, 10)) {
    return EAGAIN;
  }
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  const int created = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"))(
      thread, attributes, body, argument);
  if (created == 0) {
    ++started;
  }
  return created;
}

__attribute__((destructor)) void write_thread_count() {
  const char* path = std::getenv("KORVASTEL_TEST_THREAD_COUNT");
  if (path == nullptr) {
    return;
  }
  if (FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "%lu", started.load());
    std::fclose(file);
  }
}
