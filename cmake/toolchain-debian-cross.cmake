# Cross-builds ORB for another Linux with Debian's cross compilers (g++-<triple>), and runs what
# it built under qemu-user. The triple is the parameter:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-debian-cross.cmake \
#     -DORB_CROSS_TRIPLE=aarch64-linux-gnu [-DORB_TARGET_ROOT=<folder>]
# Known triples: aarch64-linux-gnu (arm64), arm-linux-gnueabihf (armhf), s390x-linux-gnu (s390x).
# ORB_TARGET_ROOT is a folder with the target's own packages unpacked into it (zlib, libfaketime:
# scripts/cross-test makes one); the C library is the cross compiler's, in /usr/<triple>.
if(NOT ORB_CROSS_TRIPLE AND DEFINED ENV{ORB_CROSS_TRIPLE})
  set(ORB_CROSS_TRIPLE $ENV{ORB_CROSS_TRIPLE})
endif()
if(NOT ORB_TARGET_ROOT AND DEFINED ENV{ORB_TARGET_ROOT})
  set(ORB_TARGET_ROOT $ENV{ORB_TARGET_ROOT})
endif()
# CMake reads this file again for each compile check, in a project that sees none of the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORB_CROSS_TRIPLE ORB_TARGET_ROOT)

# The triple's processor, Debian architecture and qemu's name for it.
set(ORB_CROSS_TARGETS
    "aarch64-linux-gnu aarch64 arm64 aarch64"
    "arm-linux-gnueabihf armv7l armhf arm"
    "s390x-linux-gnu s390x s390x s390x")
unset(ORB_DEBIAN_ARCH)
foreach(target IN LISTS ORB_CROSS_TARGETS)
  string(REPLACE " " ";" fields "${target}")
  list(GET fields 0 triple)
  if(triple STREQUAL ORB_CROSS_TRIPLE)
    list(GET fields 1 CMAKE_SYSTEM_PROCESSOR)
    list(GET fields 2 ORB_DEBIAN_ARCH)
    list(GET fields 3 ORB_QEMU_ARCH)
  endif()
endforeach()
if(NOT ORB_DEBIAN_ARCH)
  message(FATAL_ERROR "ORB_CROSS_TRIPLE '${ORB_CROSS_TRIPLE}' is none of: ${ORB_CROSS_TARGETS}")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ORB_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ORB_CROSS_TRIPLE}-g++)
# Libraries and headers of the target only: the cross compiler's C library, then the root's.
set(CMAKE_LIBRARY_ARCHITECTURE ${ORB_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${ORB_CROSS_TRIPLE} ${ORB_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The tests run under qemu; the programs they start find qemu through binfmt_misc, and the
# target's loader and C library through the prefix, which they inherit from the environment.
set(CMAKE_CROSSCOMPILING_EMULATOR env QEMU_LD_PREFIX=/usr/${ORB_CROSS_TRIPLE}
                                  qemu-${ORB_QEMU_ARCH}-static)
