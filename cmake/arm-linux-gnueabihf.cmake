# Cross-builds for Linux on armhf with Debian's cross compiler (crossbuild-essential-*), finding
# the libraries of that architecture where multiarch puts them; its programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armhf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)

# The architecture's own C library (libc6-dev:ARCH, which point releases update) before the cross
# compiler's copy of it (from cross-toolchain-base, which lags behind): its archives and start
# files, for the static programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B/usr/lib/arm-linux-gnueabihf/ -L/usr/lib/arm-linux-gnueabihf")

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# The architecture's own multiarch folders under /usr as well as the cross compiler's.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
