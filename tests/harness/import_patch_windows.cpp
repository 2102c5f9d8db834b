/*
 * Replaces a function's address in the running executable's import table, and restores it on
 * destruction. The constructor walks the loaded image's headers to the import descriptors and
 * collects the slots whose imported name matches, then overwrites them once the walk is done.
 * Other modules have import tables of their own, so their calls are not redirected.
 */
#include "import_patch_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace korvastel::testing {

namespace {

void set_slot(void** slot, void* value) {
  DWORD previous = 0;
  // Import slots may lie in a read-only page, so it is made writable for the store and then given
  // its former protection.
  VirtualProtect(static_cast<void*>(slot), sizeof *slot, PAGE_READWRITE, &previous);
  *slot = value;
  VirtualProtect(static_cast<void*>(slot), sizeof *slot, previous, &previous);
}

}  // namespace

ImportPatch::ImportPatch(std::string_view function, void* stand_in) {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       library->Name != 0; ++library) {
    // The two arrays run in parallel: this one keeps the names, the other holds the addresses the
    // loader filled in.
    const auto* names =
        reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
      // An import by ordinal carries no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        continue;
      }
      const auto* name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (function == reinterpret_cast<const char*>(name->Name)) {
        auto** slot = reinterpret_cast<void**>(&addresses->u1.Function);
        original_ = *slot;
        slots_.push_back(slot);
      }
    }
  }
  EXPECT_FALSE(slots_.empty()) << "the program does not import " << std::string(function);
  for (void** slot : slots_) {
    set_slot(slot, stand_in);
  }
}

ImportPatch::~ImportPatch() {
  for (void** slot : slots_) {
    set_slot(slot, original_);
  }
}

}  // namespace korvastel::testing
