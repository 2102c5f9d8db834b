# Runs Windows programs under Wine for the tests: Debian's wine64 loader (kept off the PATH, in
# Wine's library folder), a private prefix under the build folder, and a test fixture that
# initialises that prefix once before the tests that need it.
find_program(KORVASTEL_WINE64 wine64 PATHS /usr/lib/wine)
find_program(KORVASTEL_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine)
set(KORVASTEL_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix"
    CACHE PATH "The Wine prefix the tests run in; created by the tests when missing")

# A fresh prefix takes many seconds to set up, and a cold Wine session starts service programs
# that would hold the output pipes of whichever test started them open until the session ends.
# So the setup starts one session for all the tests, and the cleanup ends it.
function(korvastel_add_wine_prefix_fixture)
  set(environment WINEPREFIX=${KORVASTEL_WINE_PREFIX} WINEDEBUG=-all)
  add_test(NAME wine_prefix_setup
           COMMAND ${CMAKE_COMMAND} -E env ${environment} sh
                   ${PROJECT_SOURCE_DIR}/tests/package/wine-session-start.sh ${KORVASTEL_WINE64}
                   ${KORVASTEL_WINESERVER} ${CMAKE_BINARY_DIR}/wine-setup.log)
  add_test(NAME wine_prefix_cleanup
           COMMAND ${CMAKE_COMMAND} -E env ${environment} ${KORVASTEL_WINESERVER} -k)
  set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine_prefix)
  set_tests_properties(wine_prefix_cleanup PROPERTIES FIXTURES_CLEANUP wine_prefix)
endfunction()
