# Prints the project's identity (cmake/project_identity.cmake) as shell assignments, for
# release/make-release: cmake -P release/identity.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/project_identity.cmake)
foreach(setting KORVASTEL_HOMEPAGE KORVASTEL_CONTACT_ADDRESS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${setting}=${${setting}}")
endforeach()
