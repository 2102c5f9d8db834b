# The Windows .zip and installer as a user gets them: made by cpack and the msi target (the
# fixtures), then unpacked, read and run under Wine, and the installer installed, upgraded and
# removed. Labelled package: making and installing them takes minutes, so the windows test preset
# leaves them out and the windows-package preset runs them alone, after the build.
set(windows_packages ${CMAKE_BINARY_DIR}/packages)
set(windows_package_tests_found_wine FALSE)
if(KORVASTEL_WINE64 AND KORVASTEL_WINESERVER)
  set(windows_package_tests_found_wine TRUE)
  # The .exe in the .zip runs in the session the unit tests use.
  if(NOT TEST wine_prefix_setup)
    korvastel_add_wine_prefix_fixture()
  endif()
endif()

add_test(NAME make_windows_zip
         COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(make_windows_zip PROPERTIES LABELS package FIXTURES_SETUP windows_zip)

set(zip_test_arguments --packages ${windows_packages} --version ${PROJECT_VERSION}
                       --license ${PROJECT_SOURCE_DIR}/LICENSE)
set(zip_test_fixtures windows_zip)
if(windows_package_tests_found_wine)
  list(APPEND zip_test_arguments --wine64 ${KORVASTEL_WINE64} --prefix ${KORVASTEL_WINE_PREFIX})
  list(APPEND zip_test_fixtures wine_prefix)
endif()
add_test(NAME windows_zip
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows_zip_test.sh ${zip_test_arguments})
set_tests_properties(windows_zip PROPERTIES LABELS package FIXTURES_REQUIRED "${zip_test_fixtures}")

if(NOT windows_package_tests_found_wine)
  message(STATUS "The installer's test not added: it needs Debian's wine64 package")
  return()
endif()
add_test(NAME make_windows_msi COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target msi)
set_tests_properties(make_windows_msi PROPERTIES
  LABELS package FIXTURES_REQUIRED windows_zip FIXTURES_SETUP windows_msi)
# In a fresh prefix of its own, which the installs change.
add_test(NAME windows_msi
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows_msi_test.sh
                 --packages ${windows_packages} --version ${PROJECT_VERSION}
                 --make-msi ${PROJECT_SOURCE_DIR}/packaging/windows/installer/make-msi.sh
                 --wxs ${CMAKE_BINARY_DIR}/korvastel-hash.wxs
                 --wine64 ${KORVASTEL_WINE64} --wineserver ${KORVASTEL_WINESERVER}
                 --prefix ${CMAKE_BINARY_DIR}/msi-wine-prefix)
set_tests_properties(windows_msi PROPERTIES LABELS package FIXTURES_REQUIRED windows_msi)
