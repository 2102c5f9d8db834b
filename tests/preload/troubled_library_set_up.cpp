// Preloaded into the tool: the system as the digest library sees it while it sets itself up, as
// the test's environment chooses. KORVASTEL_TEST_FIPS_SETTING is an error number, with which
// opening the system's FIPS setting then fails, or "on", which makes the setting read as FIPS
// mode, or "on, no entropy", which also leaves the system without entropy to give, or "SIGABRT
// from outside", with which another process sends the tool SIGABRT as it opens the setting.
// Both names are stood in for, whichever the library calls; with 64-bit file offsets asked for,
// the C library's header would make `fopen` another name for fopen64.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

const char* fips_setting() {
  return std::getenv("KORVASTEL_TEST_FIPS_SETTING");
}

// Returns once another process has sent SIGABRT to this one: the signal is pending or handled by
// then, as the sender's kill() queues it before the sender ends.
void take_sigabrt_from_another_process() {
  const pid_t tool = ::getpid();
  const pid_t sender = ::fork();
  if (sender == 0) {
    ::kill(tool, SIGABRT);
    ::_exit(0);
  }
  while (sender > 0 && ::waitpid(sender, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The stand-in's stream for the FIPS setting, or null with errno set; `real` for every other file,
// and for the setting once SIGABRT has been sent from outside.
FILE* open_stream(const char* path, const char* mode, const char* real) {
  if (std::strcmp(path, "/proc/sys/crypto/fips_enabled") == 0 && fips_setting() != nullptr) {
    if (std::string_view(fips_setting()).starts_with("on")) {
      static char enabled[] = "1\n";
      return ::fmemopen(enabled, std::strlen(enabled), "r");
    }
    if (std::string_view(fips_setting()) == "SIGABRT from outside") {
      take_sigabrt_from_another_process();
    } else {
      errno = std::atoi(fips_setting());
      return nullptr;
    }
  }
  using Open = FILE* (*)(const char*, const char*);
  return reinterpret_cast<Open>(::dlsym(RTLD_NEXT, real))(path, mode);
}

}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) {
  return open_stream(path, mode, "fopen");
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
  return open_stream(path, mode, "fopen64");
}

extern "C" int getentropy(void* buffer, size_t length) {
  if (fips_setting() != nullptr && std::string_view(fips_setting()) == "on, no entropy") {
    errno = ENOSYS;
    return -1;
  }
  using Get = int (*)(void*, size_t);
  return reinterpret_cast<Get>(::dlsym(RTLD_NEXT, "getentropy"))(buffer, length);
}
