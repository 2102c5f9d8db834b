# The Linux programs of the .tar.gz, linked as static position-independent executables
# (KORVASTEL_STATIC_PIE, set by the package presets): the C library, the C++ runtime, libgcrypt
# and libgpg-error from Debian's static archives go into each program, which then runs on any
# Linux of its CPU, whatever C library and libgcrypt that system has, or none. The Debian
# packages link the shared libraries instead, so that security updates reach them.
#
# korvastel_program(TARGET) is called for every Linux program that is installed. It gives a
# dynamically linked program its exported symbols, by which the failure trace names our own
# functions. A static one it links as above, without them: exported symbols in a static PIE make
# its start-up code crash before main; the trace then gives each frame's offset in the program,
# which addr2line turns into a name with the unstripped build. It keeps the linker's map of what
# it took, and enters the program in the third-party notices, written once every program is
# defined (korvastel_write_third_party_notices(), from packaging.cmake).
option(KORVASTEL_STATIC_PIE
       "Link the Linux programs as static PIEs with their libraries, for the .tar.gz" OFF)
if(KORVASTEL_STATIC_PIE AND WIN32)
  message(FATAL_ERROR "KORVASTEL_STATIC_PIE is for Linux builds: the Windows program is static "
                      "in its own way (cmake/mingw-w64-x86_64.cmake)")
endif()
if(KORVASTEL_STATIC_PIE AND NOT KORVASTEL_HARDEN)
  message(FATAL_ERROR "KORVASTEL_STATIC_PIE links a position-independent program, which needs "
                      "KORVASTEL_HARDEN's position-independent code")
endif()

# A static PIE starts from the C library's rcrt1.o, which Debian 12's armhf C library lacks: there
# the programs are static, position-dependent executables.
if(KORVASTEL_STATIC_PIE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=rcrt1.o
                  OUTPUT_VARIABLE static_pie_start OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${static_pie_start}" AND EXISTS "${static_pie_start}")
    set(KORVASTEL_STATIC_LINK -static-pie)
  else()
    set(KORVASTEL_STATIC_LINK -static)
    message(STATUS "Static programs: position-dependent, since the C library has no start file "
                   "for a static PIE (rcrt1.o)")
  endif()
endif()

function(korvastel_program target)
  if(NOT KORVASTEL_STATIC_PIE)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    return()
  endif()
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  # The notices name what the map shows the linker took.
  target_link_options(${target} PRIVATE LINKER:-Map=${map})
  # Of -pie and -static-pie the compiler driver takes the last, and CMake puts its -pie (from
  # POSITION_INDEPENDENT_CODE) after the link options: among the libraries it comes after that.
  target_link_libraries(${target} PRIVATE ${KORVASTEL_STATIC_LINK})
  set_property(GLOBAL APPEND PROPERTY KORVASTEL_STATIC_PROGRAMS ${target})
  set_property(GLOBAL APPEND PROPERTY KORVASTEL_STATIC_PROGRAM_MAPS ${map})
endfunction()

# Writes THIRD-PARTY-NOTICES from the maps of every program korvastel_program() linked; its
# path goes into KORVASTEL_THIRD_PARTY_NOTICES.
function(korvastel_write_third_party_notices)
  get_property(programs GLOBAL PROPERTY KORVASTEL_STATIC_PROGRAMS)
  get_property(maps GLOBAL PROPERTY KORVASTEL_STATIC_PROGRAM_MAPS)
  set(notices ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES)
  list(JOIN programs "$<SEMICOLON>" programs_argument)
  list(JOIN maps "$<SEMICOLON>" maps_argument)
  add_custom_command(
    OUTPUT ${notices}
    COMMAND ${CMAKE_COMMAND} "-DMAPS=${maps_argument}" "-DPROGRAMS=${programs_argument}"
            -DOUTPUT=${notices}
            "-DPROJECT_DIRS=${PROJECT_SOURCE_DIR}$<SEMICOLON>${PROJECT_BINARY_DIR}"
            -DHOMEPAGE=${KORVASTEL_HOMEPAGE} "-DBUILD_GUIDE=The static Linux programs"
            "-DLICENSE_FILE=the file copyright beside this one" -P ${PROJECT_SOURCE_DIR}/cmake/third-party-notices.cmake
    DEPENDS ${programs} ${PROJECT_SOURCE_DIR}/cmake/third-party-notices.cmake
    COMMENT "Writing the third-party notices of the components linked into ${programs}"
    VERBATIM)
  add_custom_target(third_party_notices ALL DEPENDS ${notices})
  set(KORVASTEL_THIRD_PARTY_NOTICES ${notices} PARENT_SCOPE)
endfunction()
