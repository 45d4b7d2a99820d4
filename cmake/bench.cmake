# The benchmarks, apart from the tests: timings are read by people, never checked by ctest.
option(ORB_BUILD_BENCH "Build the benchmarks (orb_bench)" OFF)
if(NOT ORB_BUILD_BENCH)
  return()
endif()

find_package(benchmark REQUIRED)

# What starting any C++ program costs, to set the start of orb against.
add_executable(orb_trivial bench/trivial.cpp)

add_executable(orb_bench bench/main.cpp bench/turns.cpp bench/search_bench.cpp
                         bench/program_bench.cpp bench/batch_bench.cpp)
# The search runs on the tests' fake host, with real files.
target_include_directories(orb_bench PRIVATE bench tests)
target_compile_options(orb_trivial PRIVATE ${ORB_CONVERSION_WARNINGS})
target_compile_options(orb_bench PRIVATE ${ORB_CONVERSION_WARNINGS})
target_link_libraries(orb_bench PRIVATE orb_core benchmark::benchmark)
target_compile_definitions(orb_bench PRIVATE ORB_BINARY="$<TARGET_FILE:orb>"
                                             ORB_TRIVIAL="$<TARGET_FILE:orb_trivial>"
                                             ORB_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(orb_bench orb orb_trivial orb_tools)
