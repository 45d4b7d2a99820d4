# libFuzzer targets, clang only: fuzz/<name>_fuzz.cpp becomes fuzz/<name> in the build directory.
# The targets are built with the fuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; the
# system's and the host seam's code they test is compiled again with the fuzzer's coverage.
option(ORB_BUILD_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(NOT ORB_BUILD_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ORB_BUILD_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

set(ORB_FUZZ_CHECKS -fno-omit-frame-pointer -fno-sanitize-recover=all)

add_library(orb_core_fuzz STATIC ${ORB_SYSTEM_SOURCES} ${ORB_HOST_SOURCES})
target_include_directories(orb_core_fuzz PUBLIC src)
target_compile_options(orb_core_fuzz PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             ${ORB_FUZZ_CHECKS} ${ORB_CONVERSION_WARNINGS})
find_library(ORB_FUZZ_ZLIB NAMES libz.a z REQUIRED)
target_link_libraries(orb_core_fuzz PUBLIC ${ORB_FUZZ_ZLIB})

# The archive readers and writers, with the deflater of this build (libdeflate).
set(ORB_FUZZ_ARCHIVER_SOURCES)
foreach(part IN ITEMS arc_format arc_lzw arc_methods arc_runs arc_squeeze byte_source dos_stamp
                      zip_format zip_inflate zip_origin_posix deflater_libdeflate)
  list(APPEND ORB_FUZZ_ARCHIVER_SOURCES ${CMAKE_SOURCE_DIR}/tools/archivers/${part}.cpp)
endforeach()
add_library(orb_archivers_fuzz STATIC ${ORB_FUZZ_ARCHIVER_SOURCES})
target_include_directories(orb_archivers_fuzz PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_compile_options(orb_archivers_fuzz PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                                  ${ORB_FUZZ_CHECKS} ${ORB_CONVERSION_WARNINGS})
find_library(ORB_FUZZ_LIBDEFLATE NAMES libdeflate.a deflate REQUIRED)
target_link_libraries(orb_archivers_fuzz PUBLIC orb_core_fuzz ${ORB_FUZZ_LIBDEFLATE})

add_custom_target(orb_fuzz)
file(GLOB ORB_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(source IN LISTS ORB_FUZZ_SOURCES)
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${name})
  add_executable(fuzz_${name} ${source})
  # The fuzz targets share the tests' fake host and temporary folders.
  target_include_directories(fuzz_${name} PRIVATE fuzz tests/support)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined
                                              ${ORB_FUZZ_CHECKS} ${ORB_CONVERSION_WARNINGS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_${name} PRIVATE orb_core_fuzz)
  if(name MATCHES "^(arc|zip)_reader$")
    target_link_libraries(fuzz_${name} PRIVATE orb_archivers_fuzz)
  endif()
  set_target_properties(fuzz_${name} PROPERTIES OUTPUT_NAME ${name}
                                                RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(orb_fuzz fuzz_${name})
endforeach()
