# Read by CMake while it sets up the C++ compiler (CMAKE_USER_MAKE_RULES_OVERRIDE_CXX), before it
# turns CXXFLAGS into the first CMAKE_CXX_FLAGS: the compiler flags a distribution's packaging
# passes in the environment. CMake takes CXXFLAGS and LDFLAGS by itself but not CPPFLAGS, where
# Debian puts -D_FORTIFY_SOURCE; they follow CXXFLAGS, as in make's rules.
string(APPEND CMAKE_CXX_FLAGS_INIT " $ENV{CPPFLAGS}")

# The build type's flags come after CMAKE_CXX_FLAGS on the command line, so the Release type's -O3
# would override a caller's -O2 (or the -O0 of a build for debugging). An optimisation level in
# the caller's flags is therefore kept, and the build types keep only their other flags.
if(" $ENV{CXXFLAGS} $ENV{CPPFLAGS}" MATCHES " -O")
  foreach(config RELEASE RELWITHDEBINFO MINSIZEREL DEBUG)
    string(REGEX REPLACE "(^| )-O[^ ]*" "" CMAKE_CXX_FLAGS_${config}_INIT
                         "${CMAKE_CXX_FLAGS_${config}_INIT}")
  endforeach()
endif()
