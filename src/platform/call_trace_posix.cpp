#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/call_trace.h"
#include "platform/demangled_name.h"

namespace korvastel::platform {

std::vector<void*> capture_call_trace() {
  std::array<void*, 128> frames{};
  const auto end = frames.begin() + ::backtrace(frames.data(), static_cast<int>(frames.size()));
  // The trace starts in our caller. Frames before it are this function's and, where a sanitizer
  // intercepts backtrace(), the interceptor's, so the caller's is looked for, not counted.
  const auto caller = std::find(frames.begin(), end, __builtin_return_address(0));
  return std::vector<void*>(caller == end ? std::min(frames.begin() + 1, end) : caller, end);
}

std::vector<std::string> describe_call_trace(const std::vector<void*>& frames) {
  std::vector<std::string> lines;
  for (void* frame : frames) {
    Dl_info info{};
    if (::dladdr(frame, &info) == 0 || info.dli_fname == nullptr) {
      std::array<char, 32> address{};
      std::snprintf(address.data(), address.size(), "%p in ?", frame);
      lines.emplace_back(address.data());
      continue;
    }
    // The offset within the module stays the same from run to run, whatever address the module
    // was loaded at, so `addr2line -f -e MODULE OFFSET` finds frames that have no exported name,
    // such as the parts of a function the compiler moved out of line.
    std::array<char, 32> offset{};
    std::snprintf(offset.data(), offset.size(), "+0x%zx",
                  static_cast<std::size_t>(static_cast<const char*>(frame) -
                                           static_cast<const char*>(info.dli_fbase)));
    std::string line;
    if (info.dli_sname != nullptr) {
      line += demangled_name(info.dli_sname);
      line += " in ";
    }
    line += info.dli_fname;
    line += offset.data();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace korvastel::platform
