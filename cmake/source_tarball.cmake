# Makes the release's source tarball, FOLDER/korvastel-hash-<version>.tar.gz: the files under
# version control at the commit checked out (uncommitted changes stay out), in one folder named for
# the release. Only a clone can make it. The build's source_tarball target runs this, and so does
# .ci/build-in-root, whose Debian source package takes these very bytes as its orig tarball.
# Usage: cmake -DFOLDER=FOLDER -P cmake/source_tarball.cmake
if(NOT DEFINED FOLDER)
  message(FATAL_ERROR "usage: cmake -DFOLDER=FOLDER -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/release_from_changelog.cmake)
get_filename_component(source ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
find_package(Git REQUIRED)
set(tarball ${FOLDER}/korvastel-hash-${KORVASTEL_VERSION}.tar.gz)
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source} archive --format=tar.gz
                        --prefix=korvastel-hash-${KORVASTEL_VERSION}/ --output=${tarball} HEAD
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "git archive could not pack ${source} into ${tarball}")
endif()
message(STATUS "Packed the committed sources into ${tarball}")
