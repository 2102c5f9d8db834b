# The unit tests, in process: run here, or for the Windows build under Wine in the tests' own
# prefix. Included by tests/CMakeLists.txt once the test framework is found or built.

set(HASH_CORE_TESTS unit/korvastel_hash_test.cpp unit/sha1_test.cpp unit/hex_text_test.cpp)
set(UNIT_TESTS
  unit/report_test.cpp
  unit/report_channel_test.cpp
  unit/failure_diagnostic_test.cpp
  unit/console_text_test.cpp
  unit/extended_length_path_test.cpp
  unit/named_path_test.cpp
  unit/write_all_test.cpp
  unit/system_error_text_test.cpp
  unit/abort_catch_test.cpp
  unit/read_size_test.cpp
)
if(WIN32)
  # The platform tests watch for allocations and stand in for console calls from within.
  list(APPEND UNIT_TESTS unit/platform_windows_test.cpp harness/allocation_watch.cpp
                         harness/import_patch_windows.cpp)
else()
  # Pipes on standard input, sized as POSIX systems size them.
  list(APPEND UNIT_TESTS unit/feed_input_test.cpp)
endif()

# A unit-test program: `target` built from SOURCES and linked with LIBRARIES.
function(korvastel_add_unit_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  if(WIN32)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${KORVASTEL_WINE64})
    gtest_add_tests(TARGET ${target} TEST_LIST test_names)
    set_tests_properties(${test_names} PROPERTIES
      ENVIRONMENT "WINEPREFIX=${KORVASTEL_WINE_PREFIX};WINEDEBUG=-all"
      FIXTURES_REQUIRED wine_prefix)
  else()
    gtest_discover_tests(${target})
  endif()
endfunction()

# The hash core's tests link that layer alone: they test the core without the layers above it
# (tests/layers is what holds each layer to its place). The other unit tests link the tool's main
# layer (korvastel_main), which holds all the layers they test.
korvastel_add_unit_tests(hash_core_tests SOURCES ${HASH_CORE_TESTS} LIBRARIES korvastel_hash)
# Feeds the hasher 4 GiB of zeros.
korvastel_label_slow_tests(hash_core_tests TESTS KorvastelHash.CountsAZeroLeadInPast4GiB)
korvastel_add_unit_tests(unit_tests SOURCES ${UNIT_TESTS} LIBRARIES korvastel_main)
# Allocates through libgcrypt itself, to show that the handler the tool gives it is in place.
korvastel_add_unit_tests(allocation_failure_tests
  SOURCES unit/allocation_failure_test.cpp ${PROJECT_SOURCE_DIR}/src/platform/allocation_failure.cpp
  LIBRARIES korvastel_hash Gcrypt::Gcrypt)
target_compile_definitions(allocation_failure_tests PRIVATE
                           $<$<BOOL:${KORVASTEL_SANITIZE}>:KORVASTEL_SANITIZED>
                           $<${TESTS_ARE_EMULATED}:KORVASTEL_EMULATED>)
if(NOT WIN32)
  # A program of its own: it replaces the C library's poll() and read() for everything in it.
  korvastel_add_unit_tests(platform_posix_tests SOURCES unit/platform_posix_test.cpp
                           LIBRARIES korvastel_platform)
endif()
# The collection program's own layer, linked without the tool's main layer, which it must never
# reach.
korvastel_add_unit_tests(list_tests
  SOURCES unit/list_line_test.cpp unit/list_file_test.cpp unit/image_names_test.cpp
          unit/cue_sheet_test.cpp unit/workers_test.cpp unit/text_file_test.cpp
  LIBRARIES korvastel_list)
