#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/call_trace.h"
#include "platform/demangled_name.h"

namespace korvastel::platform {

namespace {

// The module that holds an address, as its program headers place it. A statically linked program
// has no dynamic loader for dladdr() to ask, but the C library still lists the program itself
// here, with the address it was loaded at.
struct ModuleOf {
  std::uintptr_t address = 0;
  std::uintptr_t base = 0;
  const char* name = nullptr;
};

int find_module(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  auto* module = static_cast<ModuleOf*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
    if (header.p_type == PT_LOAD && module->address >= start &&
        module->address - start < header.p_memsz) {
      module->base = info->dlpi_addr;
      // The program itself has an empty name here: it is the one the user started.
      module->name = info->dlpi_name != nullptr && info->dlpi_name[0] != '\0'
                         ? info->dlpi_name
                         : program_invocation_name;
      return 1;
    }
  }
  return 0;
}

}  // namespace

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
    const auto address = reinterpret_cast<std::uintptr_t>(frame);
    Dl_info info{};
    std::uintptr_t base = 0;
    if (::dladdr(frame, &info) != 0 && info.dli_fname != nullptr) {
      base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    } else {
      info = Dl_info{};
      ModuleOf module{.address = address};
      if (::dl_iterate_phdr(find_module, &module) != 0) {
        info.dli_fname = module.name;
        base = module.base;
      }
    }
    if (info.dli_fname == nullptr) {
      std::array<char, 32> unknown{};
      std::snprintf(unknown.data(), unknown.size(), "%p in ?", frame);
      lines.emplace_back(unknown.data());
      continue;
    }
    // The offset within the module stays the same from run to run, whatever address the module
    // was loaded at, so `addr2line -f -e MODULE OFFSET` finds frames that have no exported name,
    // such as the parts of a function the compiler moved out of line.
    std::array<char, 32> offset{};
    std::snprintf(offset.data(), offset.size(), "+0x%zx", static_cast<std::size_t>(address - base));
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
