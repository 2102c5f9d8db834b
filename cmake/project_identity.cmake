# Where the project lives and whom to write to: one setting each, used by the manual page, the
# user's guide, the Windows program's version information, the installer and the .deb. The README
# states the same values in its text; the identity test compares them.
#
# PLACEHOLDERS: the .invalid addresses below stand until the project has its home. Change them
# here (or with -D at the first configure) and in the README together.
set(KORVASTEL_HOMEPAGE "https://korvastel-hash.invalid/"
    CACHE STRING "The project's home page (placeholder until the project has its home)")
set(KORVASTEL_CONTACT "korvastel-hash developers <maintainers@korvastel-hash.invalid>"
    CACHE STRING "The maintainers' name and address (placeholder until the project has its home)")
set(KORVASTEL_BUG_REPORTS "https://korvastel-hash.invalid/issues"
    CACHE STRING "Where users report bugs (placeholder until the project has its home)")

foreach(setting KORVASTEL_HOMEPAGE KORVASTEL_BUG_REPORTS)
  if(NOT ${setting} MATCHES "^https?://[^ ]+$")
    message(FATAL_ERROR "${setting} must be a web address, not '${${setting}}'")
  endif()
endforeach()
if(NOT KORVASTEL_CONTACT MATCHES "^[^<>]+ <[^<> ]+@[^<> ]+>$")
  message(FATAL_ERROR "KORVASTEL_CONTACT must read 'Name <address>', not '${KORVASTEL_CONTACT}'")
endif()
string(REGEX REPLACE "^.*<(.*)>$" "\\1" KORVASTEL_CONTACT_ADDRESS "${KORVASTEL_CONTACT}")
