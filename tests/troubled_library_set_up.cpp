// Preloaded into the tool: the system as the digest library sees it while it sets itself up, as
// the test's environment chooses. KORVASTEL_TEST_FIPS_SETTING is an error number, with which
// opening the system's FIPS setting then fails, or "on", which makes the setting read as FIPS
// mode, or "on, no entropy", which also leaves the system without entropy to give.
// Both names are stood in for, whichever the library calls; with 64-bit file offsets asked for,
// the C library's header would make `fopen` another name for fopen64.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

const char* fips_setting() {
  return std::getenv("KORVASTEL_TEST_FIPS_SETTING");
}

// The stand-in's stream for the FIPS setting, or null with errno set; `real` for every other file.
FILE* open_stream(const char* path, const char* mode, const char* real) {
  if (std::strcmp(path, "/proc/sys/crypto/fips_enabled") == 0 && fips_setting() != nullptr) {
    if (std::string_view(fips_setting()).starts_with("on")) {
      static char enabled[] = "1\n";
      return ::fmemopen(enabled, std::strlen(enabled), "r");
    }
    errno = std::atoi(fips_setting());
    return nullptr;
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
