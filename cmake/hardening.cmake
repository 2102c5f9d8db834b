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

# Fortified calls: level 3 with glibc, which itself falls back to level 2 where it or the
# compiler cannot give more; mingw-w64's C library gives level 2 at most. A level that the
# caller's flags already set (dpkg-buildflags does) is theirs to choose: defining it again would
# be a redefinition. Fortifying needs optimisation, and without it the C library warns.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
if(compile_flags MATCHES "-D *_FORTIFY_SOURCE")
  message(STATUS "Fortified calls: the level the compiler flags set")
elseif(NOT compile_flags MATCHES "(^| )-O([1-9sgz]|fast)?( |$)")
  message(STATUS "Fortified calls: not without optimisation")
elseif(WIN32)
  add_compile_definitions(_FORTIFY_SOURCE=2)
  message(STATUS "Fortified calls: level 2")
else()
  add_compile_definitions(_FORTIFY_SOURCE=3)
  message(STATUS "Fortified calls: level 3")
endif()
