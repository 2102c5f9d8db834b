/*
 * Gives the name SourcePlace to the standard source location where the library has it, and
 * otherwise to a small class answering the same calls.
 */
#pragma once

#include <cstdint>
#include <version>

#ifdef __cpp_lib_source_location
#include <source_location>
#endif

namespace korvastel {

#ifdef __cpp_lib_source_location
using SourcePlace = std::source_location;
#else
// clang 14 with libstdc++ lacks std::source_location; its builtins give the same place.
class SourcePlace {
public:
  // The builtins must stand in the default arguments: there they give the caller's position, while
  // in the body they would give this header's own.
  static constexpr SourcePlace current(const char* file = __builtin_FILE(),
                                       std::uint_least32_t line = __builtin_LINE(),
                                       std::uint_least32_t column = __builtin_COLUMN()) noexcept {
    SourcePlace place;
    place.file_ = file;
    place.line_ = line;
    place.column_ = column;
    return place;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return column_; }

private:
  const char* file_ = "";
  std::uint_least32_t line_ = 0;
  std::uint_least32_t column_ = 0;
};
#endif

}  // namespace korvastel
