# Cross-builds for Linux on 32-bit ARM with hardware floating point (Debian's armhf); its programs
# run under qemu-user.
set(KORVASTEL_CROSS_PROCESSOR armhf)
set(KORVASTEL_CROSS_TRIPLET arm-linux-gnueabihf)
set(KORVASTEL_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
