# The benchmarks, apart from the tests: timings are read by people, never checked by ctest.
option(ORB_BUILD_BENCH "Build the benchmarks (orb_bench)" OFF)
if(NOT ORB_BUILD_BENCH)
  return()
endif()

find_package(benchmark REQUIRED)

# What starting any C++ program costs, to set the start of orb against.
add_executable(orb_trivial bench/trivial.cpp)

# pkzip deflating with zlib, as the Windows build did before it had libdeflate, so that its sizes
# and times are measured here beside libdeflate's.
find_package(ZLIB REQUIRED)
add_library(orb_archivers_zlib STATIC ${ORB_ARCHIVER_SOURCES_BUT_DEFLATE}
                                      ${CMAKE_SOURCE_DIR}/tools/archivers/deflater_zlib.cpp)
target_include_directories(orb_archivers_zlib PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_compile_options(orb_archivers_zlib PRIVATE ${ORB_CONVERSION_WARNINGS})
target_link_libraries(orb_archivers_zlib PUBLIC orb_core ZLIB::ZLIB)
add_executable(orb_pkzip_zlib tools/archivers/pkzip_main.cpp)
target_link_libraries(orb_pkzip_zlib PRIVATE orb_archivers_zlib)
target_link_options(orb_pkzip_zlib PRIVATE ${ORB_RUNTIME_LINK_OPTIONS})
set_target_properties(orb_pkzip_zlib PROPERTIES OUTPUT_NAME pkzip-zlib
                                                RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_executable(orb_bench bench/main.cpp bench/turns.cpp bench/child_process.cpp
                         bench/search_bench.cpp bench/program_bench.cpp bench/batch_bench.cpp
                         bench/archiver_bench.cpp bench/second_nodelist.cpp)
# The search runs on the tests' fake host, with real files.
target_include_directories(orb_bench PRIVATE bench tests/support)
target_compile_options(orb_trivial PRIVATE ${ORB_CONVERSION_WARNINGS})
target_compile_options(orb_bench PRIVATE ${ORB_CONVERSION_WARNINGS})
target_link_libraries(orb_bench PRIVATE orb_core benchmark::benchmark)
target_compile_definitions(orb_bench PRIVATE ORB_BINARY="$<TARGET_FILE:orb>"
                                             ORB_TRIVIAL="$<TARGET_FILE:orb_trivial>"
                                             ORB_BUILD_DIR="${CMAKE_BINARY_DIR}"
                                             ORB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(orb_bench orb orb_trivial orb_tools orb_pkzip_zlib)
