# The Windows tests: one program, orb_windows_tests, of every unit test that compiles for
# Windows and the Windows host's own tests (tests/win32/*_test.cpp), run under wine by ctest
# through CMAKE_CROSSCOMPILING_EMULATOR. GoogleTest is built from its sources
# (cmake/googletest_sources.cmake).
if(NOT ORB_BUILD_TESTS)
  return()
endif()

include(${CMAKE_SOURCE_DIR}/cmake/googletest_sources.cmake)

# The unit tests whose file, or a test header it includes (followed through tests/support/), names a
# POSIX header or the POSIX host's folder stay on Linux; every other unit test is built for
# Windows too. A test that wants both hosts keeps its POSIX part in a file of its own.
set(ORB_POSIX_ONLY_INCLUDE
    "^[ \t]*#[ \t]*include[ \t]*(<(unistd|termios|fcntl|dirent|signal|poll|pwd|grp|pthread|sched|spawn|dlfcn|netdb|pty|(sys|arpa|netinet|linux)/[a-z_/]+)\\.h>|\"hosts/posix/)")

# Sets `result` to TRUE when `file` or a test header it includes names a POSIX-only include.
function(orb_needs_posix file result)
  set(pending ${file})
  set(seen "")
  set(needs FALSE)
  while(pending)
    list(POP_FRONT pending current)
    list(APPEND seen ${current})
    file(STRINGS ${current} posix_lines REGEX "${ORB_POSIX_ONLY_INCLUDE}")
    if(posix_lines)
      set(needs TRUE)
      break()
    endif()
    file(STRINGS ${current} local_lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+\\.h\"")
    foreach(line IN LISTS local_lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
      set(header ${CMAKE_SOURCE_DIR}/tests/support/${header})
      if(EXISTS ${header} AND NOT header IN_LIST seen AND NOT header IN_LIST pending)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
        list(APPEND pending ${header})
      endif()
    endforeach()
  endwhile()
  set(${result} ${needs} PARENT_SCOPE)
endfunction()

include(${CMAKE_SOURCE_DIR}/cmake/test_tiers.cmake)
orb_test_tiers(ORB_UNIT_TEST_SOURCES ORB_SYSTEM_TEST_SOURCES ORB_E2E_TEST_SOURCES)
set(ORB_WINDOWS_TEST_SOURCES "")
set(ORB_POSIX_ONLY_UNIT_TESTS "")
foreach(source IN LISTS ORB_UNIT_TEST_SOURCES)
  orb_needs_posix(${source} needs_posix)
  get_filename_component(name ${source} NAME)
  if(needs_posix)
    list(APPEND ORB_POSIX_ONLY_UNIT_TESTS ${name})
  else()
    list(APPEND ORB_WINDOWS_TEST_SOURCES ${source})
  endif()
endforeach()
file(GLOB ORB_WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*_test.cpp)
list(APPEND ORB_WINDOWS_TEST_SOURCES ${ORB_WIN32_TEST_SOURCES})
list(LENGTH ORB_WINDOWS_TEST_SOURCES ORB_WINDOWS_TEST_FILES)
string(REPLACE ";" " " ORB_POSIX_ONLY_UNIT_TESTS "${ORB_POSIX_ONLY_UNIT_TESTS}")
message(STATUS "Windows tests: ${ORB_WINDOWS_TEST_FILES} files; unit tests left to Linux: "
               "${ORB_POSIX_ONLY_UNIT_TESTS}")

enable_testing()
include(GoogleTest)
add_executable(orb_windows_tests ${ORB_WINDOWS_TEST_SOURCES})
target_include_directories(orb_windows_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_options(orb_windows_tests PRIVATE ${ORB_CONVERSION_WARNINGS})
target_link_libraries(orb_windows_tests PRIVATE orb_core orb_archivers GTest::gtest GTest::gtest_main)
set_target_properties(orb_windows_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# Each test is its own wine process, started by ctest; the list is read once the program is
# built, so that a configure needs no wine.
gtest_discover_tests(orb_windows_tests DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS windows TIMEOUT 60)
