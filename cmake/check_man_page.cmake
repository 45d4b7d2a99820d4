# A manual page renders without a warning: with man where it is there, else with groff, else
# the check is skipped.
if(MAN)
  set(command ${MAN} --warnings -E UTF-8 -l ${PAGE})
elseif(GROFF)
  set(command ${GROFF} -man -Tutf8 -ww -z ${PAGE})
else()
  message(STATUS "skipped: neither man nor groff is installed")
  return()
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not render cleanly (status ${status}):\n${warnings}")
endif()
# In the C locale man writes ASCII: a character without an ASCII form must not become a "?"
# there, which a reader would take for the byte 0x3F (the page names such characters instead).
if(MAN)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C MANWIDTH=80 ${MAN} -l ${PAGE}
                  OUTPUT_VARIABLE ascii ERROR_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 ${MAN} -l ${PAGE}
                  OUTPUT_VARIABLE utf8 ERROR_QUIET)
  string(REGEX MATCHALL "[?]" ascii_marks "${ascii}")
  string(REGEX MATCHALL "[?]" utf8_marks "${utf8}")
  list(LENGTH ascii_marks ascii_count)
  list(LENGTH utf8_marks utf8_count)
  if(NOT ascii_count EQUAL utf8_count)
    message(FATAL_ERROR "${PAGE} shows ${ascii_count} \"?\" in the C locale, ${utf8_count} in UTF-8")
  endif()
endif()
message(STATUS "${PAGE} renders without a warning")
