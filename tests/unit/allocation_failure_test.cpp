// The tool's two ends for memory that runs out, linked into this test as into the tool: its
// replacement of operator new, and the allocation handler it gives libgcrypt.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "korvastel_hash/sha1.h"
#include "without_core_file.h"

namespace {

using korvastel::testing::without_core_file;

// Each allocation below is meant to end the process.
[[maybe_unused]] void allocate_with_operator_new(std::size_t size) {
  without_core_file();
  void* memory = ::operator new(size);
  ::operator delete(memory);
}

// The read buffer is an array: operator new[] has to end the same way.
[[maybe_unused]] void allocate_with_operator_new_array(std::size_t size) {
  without_core_file();
  void* memory = ::operator new[](size);
  ::operator delete[](memory);
}

// Every allocation of the library goes through the handler that the tool gives it at its start.
[[maybe_unused]] void allocate_in_the_digest_library(std::size_t size) {
  without_core_file();
  korvastel::start_sha1();
  gcry_free(gcry_malloc(size));
}

TEST(AllocationFailure, NamesTheRequestedSizeAndFailsFast) {
#ifdef KORVASTEL_SANITIZED
  GTEST_SKIP() << "AddressSanitizer's allocator reports an impossible request itself and never "
                  "returns the null pointer that the replacement acts on";
#else
  // Larger than any object may be on any system, 32-bit ones included, so the allocation fails
  // without first using up the machine. Read through a volatile, so that the compiler does not
  // see the constant in the calls and warn that it is too large.
  volatile const std::size_t largest_object = std::numeric_limits<std::ptrdiff_t>::max();
  const std::size_t impossible = largest_object + 1;
#ifdef _WIN32
  const auto failed_fast = ::testing::ExitedWithCode(static_cast<int>(0xC0000409));
#else
  const auto failed_fast = ::testing::KilledBySignal(SIGABRT);
#endif
  // The message is the whole of standard error. An emulator that runs this test may add a line of
  // its own about the signal that ended the program it runs (qemu-user: "qemu: uncaught target
  // signal 6 (Aborted) - core dumped"); that line is the emulator's, not the program's.
#ifdef KORVASTEL_EMULATED
  const std::string emulator_report = "(qemu: [^\n]*\n)?";
#else
  const std::string emulator_report;
#endif
  const std::string message = "^memory allocation of " + std::to_string(impossible) +
                              " bytes failed\n" + emulator_report + "$";
  struct Case {
    const char* what;
    void (*allocate)(std::size_t);
  };
  const Case cases[] = {
      {"operator new", allocate_with_operator_new},
      {"operator new[]", allocate_with_operator_new_array},
      {"the digest library", allocate_in_the_digest_library},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(c.allocate(impossible), failed_fast, message) << c.what;
  }
#endif
}

}  // namespace
