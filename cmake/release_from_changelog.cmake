# The release's version and date live in one place, the latest entry of debian/changelog (which
# the .deb ships): the project's version, the manual page's header and the
# packages' names and time stamps all come from it. Read before project(), which takes the
# version. Sets KORVASTEL_VERSION, KORVASTEL_RELEASE_DATE (YYYY-MM-DD, UTC) and
# KORVASTEL_RELEASE_EPOCH (seconds since 1970, UTC).
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^korvastel-hash \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
  message(FATAL_ERROR "debian/changelog: the first line names no version: ${first_line}")
endif()
set(KORVASTEL_VERSION ${CMAKE_MATCH_1})

# The entry's trailer line: " -- NAME <MAIL>  Tue, 15 Dec 2026 13:24:29 +0000". GNU date reads
# that form of date, time zone included.
file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES ">  ([A-Z][a-z][a-z], [0-9]?[0-9] [A-Z][a-z][a-z] [0-9]+ [0-9:]+ [-+][0-9]+)$")
  message(FATAL_ERROR "debian/changelog: the latest entry's trailer line has no date: ${trailer}")
endif()
execute_process(COMMAND date --utc --date "${CMAKE_MATCH_1}" +%s
                OUTPUT_VARIABLE KORVASTEL_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE unreadable_date)
if(unreadable_date)
  message(FATAL_ERROR "debian/changelog: date cannot read the latest entry's date: ${trailer}")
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
