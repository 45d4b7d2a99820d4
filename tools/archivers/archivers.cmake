# The archivers ORB runs, pkzip (ZIP) and pkpak (ARC): one portable implementation in the library
# orb_archivers, built for Linux and for Windows (pkzip.exe, pkpak.exe). Deflate is libdeflate's
# on both hosts, so that both write the same bytes: Debian's libdeflate-dev on Linux, and for
# Windows the same version built from its Debian source by scripts/mingw-libdeflate into the
# build folder. The new archive's temporary file comes from the host. Inflating an old entry a
# piece at a time is zlib's on both hosts: libdeflate inflates whole.
file(GLOB ORB_ARCHIVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/archivers/*.cpp)
list(FILTER ORB_ARCHIVER_SOURCES EXCLUDE REGEX "(_main|_posix|_win32|deflater_[a-z]+)\\.cpp$")
if(WIN32)
  set(ORB_ARCHIVER_HOST win32)
else()
  set(ORB_ARCHIVER_HOST posix)
endif()
foreach(part IN ITEMS archive_replace host_names zip_origin)
  list(APPEND ORB_ARCHIVER_SOURCES ${CMAKE_SOURCE_DIR}/tools/archivers/${part}_${ORB_ARCHIVER_HOST}.cpp)
endforeach()
# All but the deflater, for a build of pkzip with the other one (cmake/bench.cmake).
set(ORB_ARCHIVER_SOURCES_BUT_DEFLATE ${ORB_ARCHIVER_SOURCES})
list(APPEND ORB_ARCHIVER_SOURCES ${CMAKE_SOURCE_DIR}/tools/archivers/deflater_libdeflate.cpp)
add_library(orb_archivers STATIC ${ORB_ARCHIVER_SOURCES})
target_include_directories(orb_archivers PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_compile_options(orb_archivers PRIVATE ${ORB_CONVERSION_WARNINGS})
# Linked in, as the C++ runtime is: the programs load only the C library.
if(WIN32)
  set(ORB_MINGW_LIBDEFLATE ${CMAKE_BINARY_DIR}/libdeflate)
  find_path(ORB_LIBDEFLATE_INCLUDE libdeflate.h PATHS ${ORB_MINGW_LIBDEFLATE}/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_library(ORB_LIBDEFLATE NAMES libdeflate.a PATHS ${ORB_MINGW_LIBDEFLATE}/lib
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ORB_LIBDEFLATE_INCLUDE OR NOT ORB_LIBDEFLATE)
    message(FATAL_ERROR "no libdeflate for mingw-w64 in ${ORB_MINGW_LIBDEFLATE}: "
                        "scripts/mingw-libdeflate ${CMAKE_BINARY_DIR} builds it")
  endif()
else()
  find_path(ORB_LIBDEFLATE_INCLUDE libdeflate.h REQUIRED)
  find_library(ORB_LIBDEFLATE NAMES libdeflate.a deflate REQUIRED)
endif()
# zlib comes with orb_core.
target_include_directories(orb_archivers PRIVATE ${ORB_LIBDEFLATE_INCLUDE} ${ORB_ZLIB_INCLUDE})
target_link_libraries(orb_archivers PUBLIC orb_core ${ORB_LIBDEFLATE})

foreach(archiver IN ITEMS pkzip pkpak)
  add_executable(orb_${archiver} ${CMAKE_SOURCE_DIR}/tools/archivers/${archiver}_main.cpp)
  target_link_libraries(orb_${archiver} PRIVATE orb_archivers)
  target_compile_options(orb_${archiver} PRIVATE ${ORB_CONVERSION_WARNINGS})
  target_link_options(orb_${archiver} PRIVATE ${ORB_RUNTIME_LINK_OPTIONS})
  set_target_properties(orb_${archiver} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                                                    OUTPUT_NAME ${archiver})
  if(WIN32)
    target_link_options(orb_${archiver} PRIVATE -static)
  endif()
  install(TARGETS orb_${archiver} RUNTIME DESTINATION bin)
endforeach()
add_custom_target(orb_tools ALL DEPENDS orb_pkzip orb_pkpak)
