# Prints the version 5 (SHA-1) UUID of NAME in the namespace NAMESPACE, as the installer's codes
# are made: the same inputs give the same UUID.
# Usage: cmake -DNAMESPACE=UUID -DNAME=TEXT -P name-uuid.cmake
string(UUID uuid NAMESPACE "${NAMESPACE}" NAME "${NAME}" TYPE SHA1 UPPER)
if(uuid STREQUAL "")
  message(FATAL_ERROR "not a UUID: '${NAMESPACE}'")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${uuid}")
