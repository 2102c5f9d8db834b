# Read by CPack once for each kind of package it makes (CPACK_PROJECT_CONFIG_FILE), before it
# installs, strips and packs.

# Every time stamp CPack and the tools it runs write (strip writes one into a Windows program's
# header) is the release's, unless the caller chose another.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_KORVASTEL_RELEASE_EPOCH})
endif()

