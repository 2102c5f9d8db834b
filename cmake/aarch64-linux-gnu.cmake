# Cross-builds the Linux arm64 tool with Debian's aarch64-linux-gnu compiler, against the arm64
# libraries that multiarch installs beside the machine's own, and runs what it builds under
# qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Find modules that ask pkg-config (OpenSSL's) must hear of the arm64 libraries, not the machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile)
  # libgcrypt's and libgpg-error's development packages cannot be installed for arm64 beside the
  # machine's own, so the machine's set-up (.ci/run, the README's command) unpacks their files
  # into this folder, outside any one build folder; the libraries themselves come from the
  # installed arm64 runtime packages. The build only checks that the files match those libraries.
  set(KORVASTEL_ARM64_DEV_FILES ${CMAKE_CURRENT_LIST_DIR}/../build/arm64-dev-files)
  cmake_path(NORMAL_PATH KORVASTEL_ARM64_DEV_FILES)
  execute_process(
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/unpack-arm64-dev-files.sh --check
            ${KORVASTEL_ARM64_DEV_FILES}
    RESULT_VARIABLE missing_dev_files)
  if(missing_dev_files)
    message(FATAL_ERROR "The arm64 development files of libgcrypt and libgpg-error are missing")
  endif()
  list(PREPEND CMAKE_PREFIX_PATH ${KORVASTEL_ARM64_DEV_FILES}/usr)

  # The emulator for the tests: -L / takes the arm64 C library and loader that multiarch
  # installed (the same version as the other arm64 libraries); the processor model has the
  # ARMv8 SHA-1 instructions and emulates faster than the default.
  find_program(KORVASTEL_QEMU_AARCH64 qemu-aarch64)
  if(KORVASTEL_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVASTEL_QEMU_AARCH64} -L / -cpu neoverse-n1)
  endif()
endif()
