# Cross build for Linux arm64 with Debian's cross compiler (package
# g++-aarch64-linux-gnu). The libraries the build links are Debian's arm64
# packages installed beside the native ones through multiarch (libpng-dev:arm64
# and the like, in /usr/lib/aarch64-linux-gnu); headers are shared.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch puts the target's libraries under the host's own root, so the
# search stays there; CMAKE_LIBRARY_ARCHITECTURE keeps it to the arm64 ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads the arm64 packages' files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# The test programs (and CMake's own checks) run under Debian's user-mode
# emulator, which finds the arm64 loader and libraries through multiarch.
find_program(ZORBEL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZORBEL_QEMU_AARCH64})
