# Sorts the test sources (tests/*.cpp) into three tiers by what each file names, so that a new
# test file lands in its tier without a list to keep:
# - e2e: starts the built programs (ORB_BINARY, ORB_BUILD_DIR and the headers that run them) or
#   a terminal (tmux);
# - system: otherwise uses the POSIX host, a temporary folder, a pseudo-terminal or a child
#   process of its own;
# - unit: the rest, the system's parts in the test process on the fake host (tests/fake_host.h).
set(ORB_E2E_MARKS "ORB_BINARY|ORB_BUILD_DIR|tmux_session\\.h|orb_folder\\.h|spawned\\.h")
set(ORB_SYSTEM_MARKS
    "Posix|TempFolder|temp_folder\\.h|forked\\.h|host_channels\\.h|run_fixture\\.h|faulty_files\\.h|current_directory\\.h|process_state\\.h|fork\\(")

function(orb_test_tiers unit system e2e)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  set(unit_sources "")
  set(system_sources "")
  set(e2e_sources "")
  foreach(source IN LISTS sources)
    # A test file that changes what it names may change its tier.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} e2e_lines REGEX "${ORB_E2E_MARKS}")
    file(STRINGS ${source} system_lines REGEX "${ORB_SYSTEM_MARKS}")
    if(e2e_lines)
      list(APPEND e2e_sources ${source})
    elseif(system_lines)
      list(APPEND system_sources ${source})
    else()
      list(APPEND unit_sources ${source})
    endif()
  endforeach()
  set(${unit} ${unit_sources} PARENT_SCOPE)
  set(${system} ${system_sources} PARENT_SCOPE)
  set(${e2e} ${e2e_sources} PARENT_SCOPE)
endfunction()
