# Cross-builds for Linux on aarch64 (Debian's arm64); its programs run under qemu-user.
set(KORVASTEL_CROSS_PROCESSOR aarch64)
set(KORVASTEL_CROSS_TRIPLET aarch64-linux-gnu)
set(KORVASTEL_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
