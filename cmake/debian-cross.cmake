# What every cross-build for Linux with Debian's cross compiler (crossbuild-essential-*) shares: a
# toolchain file sets KORVASTEL_CROSS_PROCESSOR, KORVASTEL_CROSS_TRIPLET (the compiler's prefix and
# the multiarch folder's name) and KORVASTEL_CROSS_QEMU (the emulator that runs its programs), then
# includes this. Libraries of that architecture are found where multiarch puts them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${KORVASTEL_CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${KORVASTEL_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KORVASTEL_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${KORVASTEL_CROSS_TRIPLET})
set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVASTEL_CROSS_QEMU} -L /usr/${KORVASTEL_CROSS_TRIPLET})

# The architecture's own C library (libc6-dev:ARCH, which point releases update) before the cross
# compiler's copy of it (from cross-toolchain-base, which lags behind): its archives and start
# files, for the static programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-B/usr/lib/${KORVASTEL_CROSS_TRIPLET}/ -L/usr/lib/${KORVASTEL_CROSS_TRIPLET}")

set(CMAKE_FIND_ROOT_PATH /usr/${KORVASTEL_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# The architecture's own multiarch folders under /usr as well as the cross compiler's.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
