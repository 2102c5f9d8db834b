// The trace of calls on Windows. The .exe exports the tool's own functions and nothing else, so
// a frame is named from the export table of its module; every frame gives its module and offset.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/call_trace.h"
#include "platform/demangled_name.h"
#include "platform/utf16_windows.h"

namespace korvastel::platform {

namespace {

std::string utf8_of(std::wstring_view text) {
  std::string bytes;
  append_utf8(text, bytes);
  return bytes;
}

std::wstring module_file_name(HMODULE module) {
  std::array<wchar_t, MAX_PATH> name{};
  const DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
  std::wstring_view path(name.data(), length);
  const std::size_t slash = path.find_last_of(L"\\/");
  return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

// The exported name of the function of `module` that starts at `rva`, if any. The executable
// exports its own functions, and only those, so that a trace can name them; a frame is named
// only when the function that holds it starts exactly at an export, so a frame in a function
// without one (the runtimes', a part moved out of line) is never given its neighbour's name.
std::string export_starting_at(HMODULE module, DWORD rva) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.VirtualAddress == 0 || directory.Size == 0) {
    return "";
  }
  const auto* exports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    if (functions[ordinals[i]] != rva) {
      continue;
    }
    return demangled_name(reinterpret_cast<const char*>(base + names[i]));
  }
  return "";
}

// The name of the function that `frame`, a return address, returns into, if its module exports
// one for it. The unwind table gives the bounds of every function of a 64-bit module.
std::string function_name_at(HMODULE module, void* frame) {
  DWORD64 image_base = 0;
  // A call can be a function's last instruction; the byte before its return address is still
  // inside the function.
  const RUNTIME_FUNCTION* function =
      RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(frame) - 1, &image_base, nullptr);
  if (function == nullptr || image_base != reinterpret_cast<DWORD64>(module)) {
    return "";
  }
  return export_starting_at(module, function->BeginAddress);
}

}  // namespace

std::vector<void*> capture_call_trace() {
  // Older systems refuse more than 62 frames in one call.
  std::array<void*, 62> frames{};
  const USHORT count =
      RtlCaptureStackBackTrace(1, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
  // Wine walks on past the thread's start into a null frame; nothing after one is real.
  const auto end = std::find(frames.begin(), frames.begin() + count, nullptr);
  return std::vector<void*>(frames.begin(), end);
}

std::vector<std::string> describe_call_trace(const std::vector<void*>& frames) {
  std::vector<std::string> lines;
  for (void* frame : frames) {
    std::array<char, 32> address{};
    std::snprintf(address.data(), address.size(), "%p", frame);
    HMODULE module = nullptr;
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(frame), &module) == 0) {
      lines.push_back(std::string(address.data()) + " in ?");
      continue;
    }
    // The offset within the module stays the same wherever the module was loaded; for the .exe,
    // `addr2line` takes it added to the image base that its header names.
    const auto rva = static_cast<DWORD>(static_cast<const unsigned char*>(frame) -
                                        reinterpret_cast<const unsigned char*>(module));
    std::array<char, 16> offset{};
    std::snprintf(offset.data(), offset.size(), "+0x%lx", static_cast<unsigned long>(rva));
    std::string line = address.data();
    line += ' ';
    if (const std::string name = function_name_at(module, frame); !name.empty()) {
      line += name + ' ';
    }
    line += "in " + utf8_of(module_file_name(module)) + offset.data();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace korvastel::platform
