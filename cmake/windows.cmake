# The Windows build (cross-built with cmake/toolchain-mingw-w64.cmake): the system library
# orb_core is made above with the host of src/host/win32/; what is built from it follows here.
include(${CMAKE_SOURCE_DIR}/tools/windows/archivers.cmake)
