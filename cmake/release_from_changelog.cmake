# The release's version and date live in one place, the latest entry of doc/changelog (Debian's
# changelog form, which the .deb ships): the project's version, the manual page's header and the
# packages' names and time stamps all come from it. Read before project(), which takes the
# version. Sets KORVASTEL_VERSION, KORVASTEL_RELEASE_DATE (YYYY-MM-DD, UTC) and
# KORVASTEL_RELEASE_EPOCH (seconds since 1970, UTC).
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../doc/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^korvastel-hash \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
  message(FATAL_ERROR "doc/changelog: the first line names no version: ${first_line}")
endif()
set(KORVASTEL_VERSION ${CMAKE_MATCH_1})

# The entry's trailer line: " -- NAME <MAIL>  Tue, 15 Dec 2026 13:24:29 +0000".
file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT trailer MATCHES
   ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "doc/changelog: the latest entry's trailer line has no date: ${trailer}")
endif()
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
  message(FATAL_ERROR "doc/changelog: unknown month ${CMAKE_MATCH_2} in: ${trailer}")
endif()
math(EXPR month "${month} + 1")
set(zone_sign ${CMAKE_MATCH_7})
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(hour ${CMAKE_MATCH_4})
set(minute ${CMAKE_MATCH_5})
set(second ${CMAKE_MATCH_6})
set(zone_hours ${CMAKE_MATCH_8})
set(zone_minutes ${CMAKE_MATCH_9})
# Without their leading zeros, which would make the numbers octal.
foreach(name day hour minute second zone_hours zone_minutes)
  string(REGEX REPLACE "^0+([0-9])" "\\1" ${name} ${${name}})
endforeach()

# Days from 1970-01-01 to the date, in the proleptic Gregorian calendar, with years counted from
# March so that the leap day falls at the end of one.
if(month LESS_EQUAL 2)
  math(EXPR year "${year} - 1")
  math(EXPR month_from_march "${month} + 9")
else()
  math(EXPR month_from_march "${month} - 3")
endif()
math(EXPR era "${year} / 400")
math(EXPR year_of_era "${year} - ${era} * 400")
math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
math(EXPR day_of_era
     "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
math(EXPR KORVASTEL_RELEASE_EPOCH
     "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second} - (${zone_sign}1) * (${zone_hours} * 3600 + ${zone_minutes} * 60)")

# string(TIMESTAMP) formats the time that SOURCE_DATE_EPOCH names, when it is set.
set(caller_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${KORVASTEL_RELEASE_EPOCH})
string(TIMESTAMP KORVASTEL_RELEASE_DATE "%Y-%m-%d" UTC)
if(caller_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} ${caller_epoch})
endif()
