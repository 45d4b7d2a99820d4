# The Windows build (cross-built with cmake/toolchain-mingw-w64.cmake): the system library
# orb_core is made above with the host of src/hosts/win32/; what is built from it follows here.

# The Windows host's own headers want the API without its min and max macros.
target_compile_definitions(orb_core PUBLIC NOMINMAX WIN32_LEAN_AND_MEAN)

# The console program, orb.exe: one file, linked statically (cmake/toolchain-mingw-w64.cmake).
add_executable(orb src/main_win32.cpp src/hosts/win32/win32_host.cpp)
target_link_libraries(orb PRIVATE orb_core)
target_compile_options(orb PRIVATE ${ORB_CONVERSION_WARNINGS})
set_target_properties(orb PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The hand-off runner, orbmaint-run.exe, of the same flow as on Linux.
add_executable(orbmaint-run tools/orbmaint_run/main_win32.cpp tools/orbmaint_run/handoff_run.cpp
               tools/orbmaint_run/handoff_check.cpp)
target_link_libraries(orbmaint-run PRIVATE orb_core)
target_compile_options(orbmaint-run PRIVATE ${ORB_CONVERSION_WARNINGS})
set_target_properties(orbmaint-run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The archivers, pkzip.exe and pkpak.exe, of the same sources as on Linux.
include(${CMAKE_SOURCE_DIR}/tools/archivers/archivers.cmake)

# The Windows tests, run under wine.
include(${CMAKE_SOURCE_DIR}/cmake/windows_tests.cmake)
