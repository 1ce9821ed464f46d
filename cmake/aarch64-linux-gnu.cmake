# Cross-building for arm64 (the processor of most rugged Linux handhelds) with Debian's cross compiler
# (g++-aarch64-linux-gnu) and the arm64 libraries of multiarch (libssl-dev:arm64, libcurl4-openssl-dev:arm64,
# libgtest-dev:arm64); the test programs run under qemu-user. scripts/test-arm64.sh uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The arm64 programs run with multiarch's arm64 loader and libraries (libc6:arm64).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
# pkg-config and the searches for libraries look at the arm64 libraries only, never at the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
