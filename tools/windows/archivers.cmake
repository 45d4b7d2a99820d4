# The archivers ORB runs on Windows, pkzip.exe (ZIP, deflated with zlib) and pkpak.exe (ARC):
# their code is portable C++ in the library orb_archivers, built and tested on every host. On
# Linux the build folder's pkzip and pkpak are the front ends of tools/archivers/, which
# run zip and arc; Windows has neither to run.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
file(GLOB ORB_ARCHIVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/windows/*.cpp)
list(FILTER ORB_ARCHIVER_SOURCES EXCLUDE REGEX "_main\\.cpp$")
add_library(orb_archivers STATIC ${ORB_ARCHIVER_SOURCES})
target_include_directories(orb_archivers PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(orb_archivers PUBLIC orb_core ZLIB::ZLIB)
target_compile_options(orb_archivers PRIVATE ${ORB_CONVERSION_WARNINGS})

# The programs: pkzip.exe and pkpak.exe on Windows; on this host pkzip-win and pkpak-win, for the
# tests that run them whole, never installed.
foreach(archiver IN ITEMS pkzip pkpak)
  add_executable(orb_${archiver} ${CMAKE_SOURCE_DIR}/tools/windows/${archiver}_main.cpp)
  target_link_libraries(orb_${archiver} PRIVATE orb_archivers)
  target_compile_options(orb_${archiver} PRIVATE ${ORB_CONVERSION_WARNINGS})
  set_target_properties(orb_${archiver} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  if(WIN32)
    target_link_options(orb_${archiver} PRIVATE -static)
    set_target_properties(orb_${archiver} PROPERTIES OUTPUT_NAME ${archiver})
    install(TARGETS orb_${archiver} RUNTIME DESTINATION bin)
  else()
    set_target_properties(orb_${archiver} PROPERTIES OUTPUT_NAME ${archiver}-win)
  endif()
endforeach()
