# Read by CPack once for each kind of package it makes (CPACK_PROJECT_CONFIG_FILE), before it
# installs, strips and packs.

# Every time stamp CPack and the tools it runs write (strip writes one into a Windows program's
# header) is the release's, unless the caller chose another.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_KORVASTEL_RELEASE_EPOCH})
endif()

# For the .deb with a -dbgsym package beside it, CPack itself strips the tool after it has copied
# the debug information out, so the tool must reach it unstripped; the archives get it stripped.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_DEBUGINFO_PACKAGE)
  set(CPACK_STRIP_FILES OFF)
endif()
