# The end-to-end suite: a harness that runs the tool and the collection program as a user would,
# with their standard streams, limits and user set up per case. They are this build's (under the
# emulator when cross-built), installed ones (KORVASTEL_TESTED_TOOL, the collection program
# beside it), or a Windows build of them under Wine (KORVASTEL_WINDOWS_EXE). A native build also
# runs the user's guide's recipes with its programs.
# Included by tests/CMakeLists.txt once the test framework is found.

# The cases check the tool's digests against another library's SHA-1, written in hex by the
# suite's own code: nothing of the tool's sources is built into it.
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)

# The tool's cases and the list program's, a file a behaviour, and the harness that runs them.
add_executable(end_to_end_tests
  end_to_end/tool_input_test.cpp end_to_end/tool_failure_test.cpp end_to_end/tool_trace_test.cpp
  end_to_end/list_names_test.cpp end_to_end/list_entries_test.cpp end_to_end/list_runs_test.cpp
  end_to_end/list_faults_test.cpp end_to_end/list_check_test.cpp
  end_to_end/list_match_test.cpp end_to_end/list_cue_test.cpp end_to_end/list_update_test.cpp
  end_to_end/list_options_test.cpp end_to_end/list_across_systems_test.cpp
  harness/tool_runner.cpp harness/tool_runner_test.cpp harness/pipe_waits.cpp
  harness/between_reads.cpp harness/reference_sha1.cpp harness/list_images.cpp)
target_link_libraries(end_to_end_tests PRIVATE GTest::gtest_main OpenSSL::Crypto)
# --version names the release that CHANGELOG names.
target_compile_definitions(end_to_end_tests PRIVATE
                           KORVASTEL_RELEASE_VERSION="${PROJECT_VERSION}")
# This build's programs, built with a fixed read size (KORVASTEL_READ_BUFFER_KIB), read in pieces of
# that size; other programs (the .exe's suite, an installed tool) are tested for the chosen size.
set(tested_fixed_read_kib 0)
if(KORVASTEL_READ_BUFFER_KIB AND NOT KORVASTEL_TESTED_TOOL)
  set(tested_fixed_read_kib ${KORVASTEL_READ_BUFFER_KIB})
endif()
target_compile_definitions(end_to_end_tests PRIVATE
                           KORVASTEL_FIXED_READ_KIB=${tested_fixed_read_kib})
# Cases name only the fields they set; the rest keep their defaults on purpose.
target_compile_options(end_to_end_tests PRIVATE -Wno-missing-field-initializers)

# The harness puts the launcher's words (none for a native build) in front of the tool's path.
function(korvastel_set_tool_launcher)
  set(words)
  foreach(word IN LISTS ARGN)
    list(APPEND words "\"${word}\"")
  endforeach()
  list(JOIN words "," initializer)
  target_compile_definitions(end_to_end_tests PRIVATE "KORVASTEL_TOOL_LAUNCHER=${initializer}")
endfunction()

# The cases that read hundreds of MiB to GiBs of image through the tool.
function(korvastel_label_slow_end_to_end_tests)
  korvastel_label_slow_tests(end_to_end_tests LABELS end_to_end TESTS
    EndToEnd.HashesAnImageLargerThan4GiB EndToEnd.HashesAnImageLargerThanTheMemoryItMayUse)
endfunction()

if(KORVASTEL_WINDOWS_EXE)
  # The collection program is built beside the tool.
  get_filename_component(windows_programs ${KORVASTEL_WINDOWS_EXE} DIRECTORY)
  target_compile_definitions(end_to_end_tests PRIVATE
    KORVASTEL_HASH_EXE="${KORVASTEL_WINDOWS_EXE}"
    KORVASTEL_HASH_LIST_EXE="${windows_programs}/korvastel-hash-list.exe"
    KORVASTEL_HASH_WINDOWS
    KORVASTEL_WINE_PREFIX="${KORVASTEL_WINE_PREFIX}")
  korvastel_set_tool_launcher(${KORVASTEL_WINE64})
  # A list made by one system's program checked by the other's: the Linux one from the release
  # build, when there is one.
  set(KORVASTEL_LINUX_LIST_TOOL ${PROJECT_SOURCE_DIR}/build/release/korvastel-hash-list CACHE FILEPATH
      "The Linux korvastel-hash-list that checks the Windows program's lists, and makes lists for it")
  target_compile_definitions(end_to_end_tests PRIVATE
                             KORVASTEL_LINUX_LIST_TOOL="${KORVASTEL_LINUX_LIST_TOOL}")
  gtest_discover_tests(end_to_end_tests PROPERTIES LABELS end_to_end FIXTURES_REQUIRED wine_prefix)
  korvastel_label_slow_end_to_end_tests()
else()
  # Preloaded into the tool: three trouble the digest library's start, one fails the first write
  # of the report, one the first wait on the input.
  add_library(refusing_gcrypt_version SHARED preload/refusing_gcrypt_version.cpp)
  add_library(troubled_library_set_up SHARED preload/troubled_library_set_up.cpp)
  target_link_libraries(troubled_library_set_up PRIVATE ${CMAKE_DL_LIBS})
  add_library(refusing_sha1 SHARED preload/refusing_sha1.cpp)
  target_link_libraries(refusing_sha1 PRIVATE Gcrypt::Headers)
  add_library(failing_first_output_write SHARED preload/failing_first_output_write.cpp)
  add_library(failing_first_poll SHARED preload/failing_first_poll.cpp)
  target_link_libraries(failing_first_poll PRIVATE ${CMAKE_DL_LIBS})
  # Preloaded into the collection program: one counts its threads and refuses those past a
  # limit, one opens a file just before its first write to standard output.
  add_library(counted_thread_starts SHARED preload/counted_thread_starts.cpp)
  target_link_libraries(counted_thread_starts PRIVATE ${CMAKE_DL_LIBS})
  add_library(file_opened_before_output_write SHARED preload/file_opened_before_output_write.cpp)
  # The end-to-end cases run this build's tool, or an installed one (the Debian package's test).
  set(KORVASTEL_TESTED_TOOL "" CACHE FILEPATH
      "An installed tool, e.g. /usr/bin/korvastel-hash, for the end-to-end tests to run instead")
  # Such a tool built for another processor (the .tar.gz's static arm64 one, say) runs under the
  # emulator named here.
  set(KORVASTEL_TESTED_TOOL_EMULATOR "" CACHE STRING
      "The emulator that runs KORVASTEL_TESTED_TOOL when it is built for another processor, e.g. qemu-aarch64")
  if(KORVASTEL_TESTED_TOOL_EMULATOR)
    korvastel_set_tool_launcher(${KORVASTEL_TESTED_TOOL_EMULATOR})
    set(tool_is_emulated 1)
  else()
    korvastel_set_tool_launcher(${CMAKE_CROSSCOMPILING_EMULATOR})
    set(tool_is_emulated ${TESTS_ARE_EMULATED})
  endif()
  if(KORVASTEL_TESTED_TOOL)
    # The collection program is installed beside the tool.
    set(tested_tool ${KORVASTEL_TESTED_TOOL})
    get_filename_component(installed_programs ${KORVASTEL_TESTED_TOOL} DIRECTORY)
    set(tested_list_tool ${installed_programs}/korvastel-hash-list)
  else()
    set(tested_tool $<TARGET_FILE:korvastel-hash>)
    set(tested_list_tool $<TARGET_FILE:korvastel-hash-list>)
    add_dependencies(end_to_end_tests korvastel-hash korvastel-hash-list)
  endif()
  target_compile_definitions(end_to_end_tests PRIVATE KORVASTEL_HASH_EXE="${tested_tool}"
    KORVASTEL_HASH_LIST_EXE="${tested_list_tool}"
    KORVASTEL_REFUSING_GCRYPT_VERSION="$<TARGET_FILE:refusing_gcrypt_version>"
    KORVASTEL_TROUBLED_LIBRARY_SET_UP="$<TARGET_FILE:troubled_library_set_up>"
    KORVASTEL_REFUSING_SHA1="$<TARGET_FILE:refusing_sha1>"
    KORVASTEL_FAILING_FIRST_OUTPUT_WRITE="$<TARGET_FILE:failing_first_output_write>"
    KORVASTEL_FAILING_FIRST_POLL="$<TARGET_FILE:failing_first_poll>"
    KORVASTEL_COUNTED_THREAD_STARTS="$<TARGET_FILE:counted_thread_starts>"
    KORVASTEL_FILE_OPENED_BEFORE_OUTPUT_WRITE="$<TARGET_FILE:file_opened_before_output_write>"
    $<$<BOOL:${KORVASTEL_SANITIZE}>:KORVASTEL_SANITIZED>
    $<${tool_is_emulated}:KORVASTEL_EMULATED>)
  add_dependencies(end_to_end_tests refusing_gcrypt_version troubled_library_set_up refusing_sha1
                   failing_first_output_write failing_first_poll counted_thread_starts
                   file_opened_before_output_write)
  # The cases read libgcrypt's version from the header the tool was built against, which a
  # cross-build finds only where the build found it.
  target_link_libraries(end_to_end_tests PRIVATE Gcrypt::Headers)
  gtest_discover_tests(end_to_end_tests PROPERTIES LABELS end_to_end)
  korvastel_label_slow_end_to_end_tests()

  # The user's guide's recipes, taken from its text and run under dash with this build's tool;
  # the same shell text for every Linux, so a cross-build leaves them to the native one.
  if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME guide_recipes
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/docs/recipes_test.sh
                     ${PROJECT_BINARY_DIR}/docs/user-guide.txt
                     $<TARGET_FILE_DIR:korvastel-hash>)
    set_tests_properties(guide_recipes PROPERTIES SKIP_RETURN_CODE 77)
    # The manual pages and the sources say what the guide says; the README where the project lives.
    add_test(NAME guide_shared_facts
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/docs/shared_facts_test.sh
                     ${PROJECT_BINARY_DIR}/docs/user-guide.txt
                     ${PROJECT_BINARY_DIR}/docs/korvastel-hash.1
                     ${PROJECT_BINARY_DIR}/docs/korvastel-hash-list.1 ${PROJECT_SOURCE_DIR}/README.md
                     ${PROJECT_SOURCE_DIR}/src ${KORVASTEL_HOMEPAGE} ${KORVASTEL_BUG_REPORTS}
                     ${KORVASTEL_CONTACT})
    set_tests_properties(guide_shared_facts PROPERTIES SKIP_RETURN_CODE 77)
    # They read the whole guide and run its recipes: seconds, where a unit case takes milliseconds.
    set_tests_properties(guide_recipes guide_shared_facts PROPERTIES LABELS slow)
    # Every preset has its row in the developers' notes.
    add_test(NAME doc_presets_documented
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/docs/presets_documented_test.sh ${PROJECT_SOURCE_DIR}
                     ${CMAKE_COMMAND})
  endif()
endif()
