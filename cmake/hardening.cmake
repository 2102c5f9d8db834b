# The compiler's and linker's hardening, on by default so that every build a user gets has it:
# a stack protector, fortified C library calls, stack clash and control-flow protection, a
# position-independent executable, and relocations made read-only before the program runs. Each
# flag is used where the toolchain accepts it (the Windows build takes a subset). The sanitized
# and fuzzing builds turn it off: the sanitizers check more, and fortified calls hide accesses
# from them. Included before any target is defined.
option(KORVASTEL_HARDEN "Build with the compiler's and linker's hardening flags" ON)
if(NOT KORVASTEL_HARDEN)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

set(hardening_flags -fstack-protector-strong)
# Windows probes every large stack frame page by page already (___chkstk_ms), and mingw-w64's GCC
# 12 fails on stack clash protection in functions with unwind tables; its control-flow
# protection is taken from a mark on the image that the GNU linker cannot set, not from the
# compiler's instructions.
if(NOT WIN32)
  list(APPEND hardening_flags -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    list(APPEND hardening_flags -fcf-protection)
  endif()
endif()
foreach(flag IN LISTS hardening_flags)
  string(MAKE_C_IDENTIFIER "KORVASTEL_CXX_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    add_compile_options(${flag})
    # mingw-w64 takes the stack protector's runtime (libssp) from the flag at link time.
    add_link_options(${flag})
  endif()
endforeach()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" KORVASTEL_LINKER_HAS_RELRO_NOW)
if(KORVASTEL_LINKER_HAS_RELRO_NOW)
  add_link_options("LINKER:-z,relro,-z,now")
endif()

# Fortified calls: level 3 where the compiler and C library give it, else level 2. A level that
# the caller's flags (or the compiler itself) already set is theirs to choose; defining it again
# would be a redefinition. The checks build with this build type's flags, since fortifying needs
# optimisation and warns without it, and link as the tool does (libssp on mingw-w64).
block()
  set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
  set(CMAKE_REQUIRED_QUIET ON)
  get_directory_property(CMAKE_REQUIRED_LINK_OPTIONS LINK_OPTIONS)
  check_cxx_source_compiles("#ifndef _FORTIFY_SOURCE\n#error\n#endif\nint main() {}"
                            KORVASTEL_FORTIFY_SET_BY_CALLER)
  # The C library's own level after its headers: glibc lowers a level it cannot give.
  set(source [[
#include <cstring>
#if defined(__USE_FORTIFY_LEVEL)
#define LEVEL_IN_EFFECT __USE_FORTIFY_LEVEL
#elif defined(__MINGW_FORTIFY_LEVEL)
#define LEVEL_IN_EFFECT __MINGW_FORTIFY_LEVEL
#else
#define LEVEL_IN_EFFECT 0
#endif
#if LEVEL_IN_EFFECT < _FORTIFY_SOURCE
#error the C library does not fortify at this level
#endif
int main(int count, char** arguments) {
  char copy[8];
  std::memcpy(copy, arguments[0], static_cast<unsigned>(count));
  return copy[0];
}
]])
  set(CMAKE_REQUIRED_FLAGS -Werror)
  set(level_in_use "")
  if(KORVASTEL_FORTIFY_SET_BY_CALLER)
    set(level_in_use "the level the compiler flags set")
  else()
    foreach(level 3 2)
      set(CMAKE_REQUIRED_DEFINITIONS -D_FORTIFY_SOURCE=${level})
      check_cxx_source_compiles("${source}" KORVASTEL_FORTIFY_LEVEL_${level})
      if(KORVASTEL_FORTIFY_LEVEL_${level})
        add_compile_definitions(_FORTIFY_SOURCE=${level})
        set(level_in_use "level ${level}")
        break()
      endif()
    endforeach()
  endif()
  if(level_in_use)
    message(STATUS "Fortified calls: ${level_in_use}")
  else()
    message(STATUS "Fortified calls: not available with this toolchain and build type")
  endif()
endblock()
