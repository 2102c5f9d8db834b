# The release's version and date live in one place, the latest entry of the project's CHANGELOG,
# outside debian/ (which a distribution's maintainer may replace whole): the project's version, the
# manual page's header, the packages' names and time stamps and the source tarball's name all come
# from it. Read before project(), which takes the version. Sets KORVASTEL_VERSION,
# KORVASTEL_RELEASE_DATE (YYYY-MM-DD, UTC) and KORVASTEL_RELEASE_EPOCH (seconds since 1970, UTC).
# Also run as a script (cmake -P) by cmake/source_tarball.cmake.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG)
if(CMAKE_SCRIPT_MODE_FILE STREQUAL "")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
endif()
# The entry's heading: "korvastel-hash 0.1.0 (2026-12-15 13:24:29 UTC)".
file(STRINGS ${changelog} heading LIMIT_COUNT 1)
if(NOT heading MATCHES
   "^korvastel-hash ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]) UTC\\)$")
  message(FATAL_ERROR "CHANGELOG: the first line is not 'korvastel-hash X.Y.Z (YYYY-MM-DD HH:MM:SS UTC)': ${heading}")
endif()
set(KORVASTEL_VERSION ${CMAKE_MATCH_1})
set(release_time "${CMAKE_MATCH_2}")
execute_process(COMMAND date --utc --date "${release_time} UTC" +%s
                OUTPUT_VARIABLE KORVASTEL_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE unreadable_date)
if(unreadable_date)
  message(FATAL_ERROR "CHANGELOG: date cannot read the latest entry's time: ${heading}")
endif()

# string(TIMESTAMP) formats the time that SOURCE_DATE_EPOCH names, when it is set.
set(caller_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${KORVASTEL_RELEASE_EPOCH})
string(TIMESTAMP KORVASTEL_RELEASE_DATE "%Y-%m-%d" UTC)
if(caller_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} ${caller_epoch})
endif()
