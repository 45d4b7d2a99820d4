# libfaketime, which the tests load into the programs for a fixed date: ORB_LIBFAKETIME is its
# path, empty when there is none to use, and ORB_FAKETIME_MISSING then says why. Natively it is
# where the package put it, else where the library search finds it; in a cross-build it is the
# target's own, in the target root (cmake/toolchain-debian-cross.cmake), never the host's.
set(ORB_LIBFAKETIME "")
set(ORB_FAKETIME_MISSING "")
if(NOT CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg -L libfaketime OUTPUT_VARIABLE ORB_FAKETIME_FILES ERROR_QUIET)
  string(REGEX MATCH "[^\n]*/libfaketime\\.so\\.1" ORB_LIBFAKETIME "${ORB_FAKETIME_FILES}")
endif()
if(NOT ORB_LIBFAKETIME)
  find_library(ORB_LIBFAKETIME_FOUND NAMES libfaketime.so.1 PATH_SUFFIXES faketime)
  if(ORB_LIBFAKETIME_FOUND)
    set(ORB_LIBFAKETIME "${ORB_LIBFAKETIME_FOUND}")
  endif()
endif()
if(NOT ORB_LIBFAKETIME)
  set(ORB_FAKETIME_MISSING "libfaketime is not installed for ${CMAKE_SYSTEM_PROCESSOR}")
elseif(ORB_TIME_BITS_DEFINED AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The programs of a 32-bit target built with 64-bit time call the C library's 64-bit clock
  # functions (__clock_gettime64); a libfaketime built for 32-bit time fakes only the others.
  find_program(ORB_TARGET_NM NAMES ${CMAKE_LIBRARY_ARCHITECTURE}-nm nm)
  execute_process(COMMAND ${ORB_TARGET_NM} -D --defined-only ${ORB_LIBFAKETIME}
                  OUTPUT_VARIABLE ORB_FAKETIME_SYMBOLS ERROR_QUIET)
  if(NOT ORB_FAKETIME_SYMBOLS MATCHES "__clock_gettime64")
    set(ORB_FAKETIME_MISSING
        "${ORB_LIBFAKETIME} fakes no 64-bit time call (__clock_gettime64), which this build makes")
    set(ORB_LIBFAKETIME "")
  endif()
endif()
if(ORB_FAKETIME_MISSING)
  message(STATUS "${ORB_FAKETIME_MISSING}: the tests that fix the date are skipped")
endif()
# For the comparisons run by another build's tests (cross_equality_test.cpp): the library this
# build's programs take, and else why there is none.
file(WRITE ${CMAKE_BINARY_DIR}/libfaketime.txt "${ORB_LIBFAKETIME}\n${ORB_FAKETIME_MISSING}\n")
