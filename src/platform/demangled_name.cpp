/*
 * Asks the C++ runtime to decode a symbol, and falls back to the symbol's own text when that
 * fails.
 */
#include "platform/demangled_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace korvastel::platform {

std::string demangled_name(const char* symbol) {
  int status = 0;
  // The runtime allocates the result with malloc(), so free() has to release it.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? demangled.get() : symbol;
}

}  // namespace korvastel::platform
