# The test sources of each tier are the files of its folder, so that the folder shows the tier:
# - tests/e2e: starts the built programs or a terminal (tmux);
# - tests/system: uses the POSIX host, temporary folders, a pseudo-terminal or child processes
#   itself;
# - tests/unit: the system's parts in the test process on the fake host (tests/support/fake_host.h).
# The Windows host's own tests are in tests/win32 (cmake/windows_tests.cmake).
function(orb_test_tiers unit system e2e)
  foreach(tier IN ITEMS unit system e2e)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${tier}/*.cpp)
    set(${${tier}} ${sources} PARENT_SCOPE)
  endforeach()
endfunction()
