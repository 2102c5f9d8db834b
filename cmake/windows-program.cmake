# What the Windows program carries beyond its code: the exports that let the trace of calls name
# the tool's own functions, the resources a Windows program is expected to have, and the
# third-party notices of what is linked into it.

# The tool's own functions only, not the C and C++ runtimes' or libgcrypt's: a module-definition
# file lists those of its namespace, found in the layers' archives.
set(layers korvastel_platform korvastel_base korvastel_hash korvastel_report korvastel_main)
set(layer_archives)
foreach(layer IN LISTS layers)
  list(APPEND layer_archives $<TARGET_FILE:${layer}>)
endforeach()
list(JOIN layer_archives "$<SEMICOLON>" archives_argument)
set(exports_file ${CMAKE_CURRENT_BINARY_DIR}/korvastel-hash.def)
add_custom_command(
  OUTPUT ${exports_file}
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DARCHIVES=${archives_argument}"
          -DOUTPUT=${exports_file} -P ${PROJECT_SOURCE_DIR}/cmake/own-exports.cmake
  DEPENDS ${layers} ${PROJECT_SOURCE_DIR}/cmake/own-exports.cmake
  COMMENT "Listing the tool's own functions for the .exe to export"
  VERBATIM)
# CMake passes a .def file to the linker for a DLL only; the program is given it by hand.
target_sources(korvastel-hash PRIVATE ${exports_file})
target_link_options(korvastel-hash PRIVATE ${exports_file})
set_target_properties(korvastel-hash PROPERTIES LINK_DEPENDS ${exports_file})

# Version information from the project's version (four numbers, as Windows keeps them) and the
# licence's copyright line, and the application manifest, compiled by the toolchain's windres;
# the same for both programs but for their names and descriptions.
enable_language(RC)
string(REPLACE "." ";" version_numbers "${PROJECT_VERSION}")
list(APPEND version_numbers 0 0 0)
list(SUBLIST version_numbers 0 4 version_numbers)
list(JOIN version_numbers "," KORVASTEL_VERSION_COMMAS)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE KORVASTEL_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT KORVASTEL_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no copyright line for the program's version information")
endif()
set(KORVASTEL_COMPANY "the korvastel-hash developers")
set(KORVASTEL_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/resources/program.exe.manifest)
function(korvastel_add_windows_resources KORVASTEL_PROGRAM KORVASTEL_FILE_DESCRIPTION)
  set(resources ${CMAKE_CURRENT_BINARY_DIR}/${KORVASTEL_PROGRAM}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/resources/program.rc.in ${resources} @ONLY)
  target_sources(${KORVASTEL_PROGRAM} PRIVATE ${resources})
  # windres does not see the manifest as a dependency of the resources.
  set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${KORVASTEL_MANIFEST})
endfunction()
korvastel_add_windows_resources(korvastel-hash "Korvastel hash of a raw disc image")
korvastel_add_windows_resources(korvastel-hash-list
                                "Korvastel hashes of a collection of disc images, listed and checked")

# The third-party notices that travel with the .exe, written from the linker's map of what it
# took, at every link.
set(link_map ${CMAKE_CURRENT_BINARY_DIR}/korvastel-hash.map)
target_link_options(korvastel-hash PRIVATE -Wl,-Map=${link_map})
set(KORVASTEL_THIRD_PARTY_NOTICES ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
add_custom_command(
  OUTPUT ${KORVASTEL_THIRD_PARTY_NOTICES}
  COMMAND ${CMAKE_COMMAND} -DMAPS=${link_map} -DPROGRAMS=korvastel-hash.exe
          -DOUTPUT=${KORVASTEL_THIRD_PARTY_NOTICES}
          "-DPROJECT_DIRS=${PROJECT_SOURCE_DIR}$<SEMICOLON>${PROJECT_BINARY_DIR}"
          -DHOMEPAGE=${KORVASTEL_HOMEPAGE} -DBUILD_GUIDE=Windows -DLICENSE_FILE=LICENSE.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/third-party-notices.cmake
  DEPENDS korvastel-hash ${PROJECT_SOURCE_DIR}/cmake/third-party-notices.cmake
  COMMENT "Writing the third-party notices of the components linked into the .exe"
  VERBATIM)
add_custom_target(third_party_notices ALL DEPENDS ${KORVASTEL_THIRD_PARTY_NOTICES})
