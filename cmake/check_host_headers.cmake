# Only the host folders (src/hosts/<host>/) and the program's own assemblies (src/main.cpp, and
# src/main_<host>.cpp for another host) may speak to the machine: no system header and no include
# of a host folder anywhere else in src. What the hosts share (src/hosts/shared/) is built into
# each of them: it speaks to no machine either, and includes no host folder but its own.
file(GLOB_RECURSE sources ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
set(host_header
    "^[ \t]*#[ \t]*include[ \t]*<(unistd|termios|fcntl|dirent|signal|poll|pwd|grp|pthread|sched|spawn|dlfcn|netdb|windows|dos|conio|io|direct|(sys|arpa|netinet|linux)/[a-z_/]+)\\.h>")
set(host_folder "^[ \t]*#[ \t]*include[ \t]*\"hosts/[a-z0-9_]+/")
set(found "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH relative ${ROOT}/src ${source})
  if(relative MATCHES "^main(_[a-z0-9]+)?\\.cpp$" OR
     (relative MATCHES "^hosts/[a-z0-9_]+/" AND NOT relative MATCHES "^hosts/shared/"))
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "${host_header}|${host_folder}")
  if(relative MATCHES "^hosts/shared/")
    list(FILTER lines EXCLUDE REGEX "^[ \t]*#[ \t]*include[ \t]*\"hosts/shared/")
  endif()
  if(lines)
    list(APPEND found "src/${relative}: ${lines}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "host headers outside the host folders, or in the part they share:\n${found}")
endif()
message(STATUS "no host header in src outside the host folders, none in the part they share")
