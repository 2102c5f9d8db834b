// The tool's replacement of operator new, linked into this test as into the tool.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdint>
#include <new>
#include <string>

namespace {

// The allocation is meant to end the process: no core file of that belongs anywhere.
[[maybe_unused]] void allocate_without_core_file(std::size_t size) {
#ifndef _WIN32
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
#endif
  void* memory = ::operator new(size);
  ::operator delete(memory);
}

TEST(AllocationFailure, NamesTheRequestedSizeAndFailsFast) {
#ifdef KORVASTEL_SANITIZED
  GTEST_SKIP() << "AddressSanitizer's allocator reports an impossible request itself and never "
                  "returns the null pointer that the replacement acts on";
#else
  // More than any system grants, so the allocation fails without first using up the machine.
  const std::size_t impossible = std::size_t{1} << 62;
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
  EXPECT_EXIT(allocate_without_core_file(impossible), failed_fast,
              "^memory allocation of " + std::to_string(impossible) + " bytes failed\n" +
                  emulator_report + "$");
#endif
}

}  // namespace
