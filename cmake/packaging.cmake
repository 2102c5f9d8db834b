# Installation layout and the packages built from it with CPack.
#
# Linux: `cmake --install` gives bin/korvastel-hash and bin/korvastel-hash-list, their manual
# pages in share/man/man1, and the user's guide (user-guide.txt), changelog and the licence under
# share/doc/korvastel-hash; CPack packs that into a .tar.gz, and debian/ builds the Debian
# packages from the same install (dh_auto_install), whose debhelper steps compress, strip and
# split off the debug symbols.
# Windows: both .exe files, the user's guide as README.txt, the licence and the third-party
# notices side by side, packed as a .zip.

# The user's guide names the release and where the project lives (cmake/project_identity.cmake).
# A Windows user opens it in Notepad or with `type`: CRLF line ends there.
if(WIN32)
  set(guide_line_ends CRLF)
else()
  set(guide_line_ends UNIX)
endif()
set(KORVASTEL_USER_GUIDE ${CMAKE_CURRENT_BINARY_DIR}/docs/user-guide.txt)
configure_file(doc/user-guide.txt.in ${KORVASTEL_USER_GUIDE} @ONLY
               NEWLINE_STYLE ${guide_line_ends})

if(WIN32)
  # The programs of the .zip and the installer.
  set(korvastel_windows_programs korvastel-hash korvastel-hash-list)
  install(TARGETS ${korvastel_windows_programs} RUNTIME DESTINATION .)
  install(FILES ${KORVASTEL_USER_GUIDE} DESTINATION . RENAME README.txt)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${KORVASTEL_THIRD_PARTY_NOTICES} DESTINATION .)
  set(CPACK_GENERATOR ZIP)

  # The installer: the .zip's files under Program Files, the folder on the system PATH. Made from
  # the .zip after cpack: `cmake --build --preset windows --target msi`.
  set(KORVASTEL_MSI_UPGRADE_CODE 071E3DC0-B4E6-4B9C-A7D5-831F787D02B2)
  set(KORVASTEL_MSI_COMPONENT_GUID D2632FAC-8446-40E8-A54E-229A03E5BF79)
  set(KORVASTEL_MSI_PATH_COMPONENT_GUID 5B0F3C1E-7A2D-4E86-9C47-2F6D8B1A9E53)
  # Where the installer keeps the folder it installed to, and whether it put it on the PATH.
  set(KORVASTEL_MSI_REGISTRY_KEY "Software\\korvastel-hash")
  # The installer's programs, each a .exe of the .zip; the first is its component's key and stays
  # first in every version.
  set(KORVASTEL_MSI_PROGRAM_FILES "")
  foreach(program IN LISTS korvastel_windows_programs)
    string(REPLACE "-" "_" file_id "${program}.exe")
    set(key_path "")
    if(KORVASTEL_MSI_PROGRAM_FILES STREQUAL "")
      set(key_path " KeyPath=\"yes\"")
    endif()
    string(APPEND KORVASTEL_MSI_PROGRAM_FILES
           "            <File Id=\"${file_id}\" Source=\"$(var.SourceDir)/${program}.exe\"${key_path}/>\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" KORVASTEL_MSI_PROGRAM_FILES "${KORVASTEL_MSI_PROGRAM_FILES}")
  # A product code of each version's own, the same at every build of it.
  string(UUID KORVASTEL_MSI_PRODUCT_CODE NAMESPACE ${KORVASTEL_MSI_UPGRADE_CODE}
         NAME "korvastel-hash ${PROJECT_VERSION}" TYPE SHA1 UPPER)
  set(KORVASTEL_MSI_WXS ${CMAKE_CURRENT_BINARY_DIR}/korvastel-hash.wxs)
  set(KORVASTEL_MSI_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/installer/make-msi.sh)
  string(REPLACE "<" "&lt;" KORVASTEL_CONTACT_XML "${KORVASTEL_CONTACT}")
  string(REPLACE ">" "&gt;" KORVASTEL_CONTACT_XML "${KORVASTEL_CONTACT_XML}")
  configure_file(packaging/windows/installer/korvastel-hash.wxs.in ${KORVASTEL_MSI_WXS} @ONLY)
  # build/windows/make-msi ZIP OUTPUT: the installer of any .zip of this build's programs, the
  # .zip's as CPack made it (the msi target) or with the programs signed (release/make-release).
  configure_file(packaging/windows/installer/make-msi.in ${CMAKE_BINARY_DIR}/make-msi @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(msi_name korvastel-hash-${PROJECT_VERSION}-Windows-x86_64)
  add_custom_target(msi
    COMMAND ${CMAKE_BINARY_DIR}/make-msi ${CMAKE_BINARY_DIR}/packages/${msi_name}.zip
            ${CMAKE_BINARY_DIR}/packages/${msi_name}.msi
    COMMENT "Making the installer ${msi_name}.msi from the .zip"
    VERBATIM)
else()
  include(GNUInstallDirs)
  install(TARGETS korvastel-hash korvastel-hash-list RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The compilers' notes of their versions: Debian's packaging strips them from what it ships.
  foreach(program korvastel-hash korvastel-hash-list)
    add_custom_command(TARGET ${program} POST_BUILD
                       COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${program}>
                       VERBATIM)
    # The manual pages carry the release's version and date (cmake/release_from_changelog.cmake).
    configure_file(doc/${program}.1.in ${CMAKE_CURRENT_BINARY_DIR}/docs/${program}.1 @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/docs/${program}.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES ${KORVASTEL_USER_GUIDE} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The changelog and the licence, under the names Debian gives them in a package's doc folder.
  # A Debian package's own tools install both there from debian/ and the CHANGELOG (debian/rules
  # turns this off), so that each is there once.
  option(KORVASTEL_INSTALL_CHANGELOG_AND_LICENSE
         "Install the changelog and the licence into the doc folder (debhelper does it for a .deb)" ON)
  if(KORVASTEL_INSTALL_CHANGELOG_AND_LICENSE)
    install(FILES CHANGELOG DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  endif()
  if(KORVASTEL_STATIC_PIE)
    korvastel_write_third_party_notices()
    install(FILES ${KORVASTEL_THIRD_PARTY_NOTICES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_NAME korvastel-hash)
set(CPACK_PACKAGE_VENDOR "the korvastel-hash developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "hash the data of a raw disc image between its all-zero lead-in and lead-out")
# Each line of the extended description stays within 80 columns, for 80-column terminals.
set(CPACK_PACKAGE_DESCRIPTION
    "korvastel-hash prints the SHA-1 digest of a raw disc image's bytes from its\n\
first non-zero 4-byte sample through its last, and the index of that first\n\
sample, so that dumps of the same disc with different amounts of zero lead-in\n\
and lead-out hash alike. korvastel-hash-list makes a list of the digests of\n\
whole collections of images, several at a time, and checks images against\n\
such a list later.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# A stable name, so scripts and the package test can find the archive without globbing.
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
# The same sources give the same package bytes on any machine, folder and file system.
set(CPACK_KORVASTEL_RELEASE_EPOCH ${KORVASTEL_RELEASE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack_per_generator.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/reproducible_packages.cmake)

# CPack's own source package (cpack --config CPackSourceConfig.cmake) packs the source folder as
# it is; the builds and the repository stay out. The source_tarball target below is the release's.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build/")

include(CPack)

# The release's source tarball, korvastel-hash-<version>.tar.gz beside the packages
# (cmake/source_tarball.cmake says what it holds). Only a clone can make it.
set(KORVASTEL_SOURCE_TARBALL ${CPACK_PACKAGE_DIRECTORY}/korvastel-hash-${PROJECT_VERSION}.tar.gz)
find_package(Git QUIET)
if(Git_FOUND AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/.git)
  add_custom_target(source_tarball
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${CPACK_PACKAGE_DIRECTORY}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/source_tarball.cmake
    COMMENT "Packing the committed sources into ${KORVASTEL_SOURCE_TARBALL}"
    VERBATIM)
endif()

# Builds the tool from the source tarball and compares the archives with this build's:
# `cmake --workflow --preset package` builds, packs, then tests.
option(KORVASTEL_PACKAGE_TESTS "Test the built archives (run cpack before ctest)" OFF)
# The package preset's build of a clone is compared with the same preset's build of the tarball:
# the same folder within the sources, since the build's paths are relative to them.
if(KORVASTEL_PACKAGE_TESTS AND NOT WIN32 AND TARGET source_tarball
   AND CMAKE_BINARY_DIR STREQUAL "${CMAKE_SOURCE_DIR}/build/package")
  enable_testing()
  add_test(NAME make_source_tarball
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target source_tarball)
  set_tests_properties(make_source_tarball PROPERTIES FIXTURES_SETUP source_tarball)
  cmake_path(RELATIVE_PATH CPACK_PACKAGE_DIRECTORY BASE_DIRECTORY ${CMAKE_BINARY_DIR}
             OUTPUT_VARIABLE packages)
  add_test(NAME build_from_source_tarball
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/source_tarball_test.sh
                   ${KORVASTEL_SOURCE_TARBALL} ${PROJECT_VERSION} ${CMAKE_CURRENT_SOURCE_DIR}
                   package ${CMAKE_BINARY_DIR}
                   "${packages}/${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-*.tar.gz")
  set_tests_properties(build_from_source_tarball PROPERTIES
    LABELS package FIXTURES_REQUIRED source_tarball)
endif()
