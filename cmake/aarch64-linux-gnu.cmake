# Cross build for 64-bit ARM Linux with Debian's cross compiler and Debian's arm64 (multiarch)
# libraries; test programs run under qemu-user. Used by `make arm64` and `make test-arm64`.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 libraries live beside the host's under /usr/lib/aarch64-linux-gnu; header-only
# packages (glm, nlohmann-json, CLI11) are architecture-independent under /usr/share.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Test discovery and ctest run the arm64 programs through the user-mode emulator. The arm64
# loader and libraries come from the host's multiarch root (libc6:arm64), one C library for the
# whole process: with `-L /usr/aarch64-linux-gnu` the cross toolchain's copy mixes with the
# multiarch one and threaded programs spin forever.
find_program(TARVEX_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARVEX_QEMU_AARCH64})
