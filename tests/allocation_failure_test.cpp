// The tool's replacement of operator new, linked into this test as into the tool.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <new>
#include <string>

namespace {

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
  EXPECT_EXIT(
      {
        void* memory = ::operator new(impossible);
        ::operator delete(memory);
      },
      failed_fast, "^memory allocation of " + std::to_string(impossible) + " bytes failed\n$");
#endif
}

}  // namespace
