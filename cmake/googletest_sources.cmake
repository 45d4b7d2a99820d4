# GoogleTest built here from its sources with the cross compiler, once per build folder, for a
# build whose target has no GoogleTest installed (Windows, or Linux on another processor). It
# gives the targets GTest::gtest and GTest::gtest_main, as an installed GoogleTest does.
# Debian's googletest package installs the sources in ORB_GOOGLETEST_SOURCE (CMakeLists.txt).
if(NOT EXISTS ${ORB_GOOGLETEST_SOURCE}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${ORB_GOOGLETEST_SOURCE} (apt-get install googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORB_GOOGLETEST_SOURCE}/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest is not ours to warn about: the project's warnings stay errors in its own code only.
foreach(target IN ITEMS gtest gtest_main)
  target_compile_options(${target} PRIVATE -w)
  if(NOT TARGET GTest::${target})
    add_library(GTest::${target} ALIAS ${target})
  endif()
endforeach()
