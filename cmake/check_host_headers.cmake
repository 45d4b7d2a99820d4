# The system's folders speak to the host only through src/platform: no host header in them.
file(GLOB_RECURSE sources ${ROOT}/src/start/* ${ROOT}/src/run/* ${ROOT}/src/config/*
     ${ROOT}/src/screen/* ${ROOT}/src/log/* ${ROOT}/src/dos/*)
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<(unistd|termios|fcntl|dirent|signal|poll|pwd|windows|dos|conio|sys/[a-z_]+)\\.h>")
  if(lines)
    list(APPEND found "${source}: ${lines}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "host headers in the system's folders:\n${found}")
endif()
message(STATUS "no host header in ${ROOT}/src outside src/platform")
