# What the install adds beside the programs, and the Debian package (cpack -G DEB) of it all.
# Every manual page doc/*.1 is installed gzipped, every systemd unit in contrib/systemd, the
# licence as the package's copyright file, and the texts a site is set up from in share/doc/orb.
# CPack packs whatever the install puts in place.

# The manual pages, gzipped in the build tree: -n keeps name and time out, so the bytes depend
# on the page alone.
set(CPACK_PACKAGE_CONTACT "ORB developers <orb@example.org>")
find_program(ORB_GZIP gzip REQUIRED)
file(GLOB ORB_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/*.1)
set(ORB_MAN_GZ "")
foreach(page IN LISTS ORB_MAN_PAGES)
  get_filename_component(name ${page} NAME)
  set(gz ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${gz}
                     COMMAND ${CMAKE_COMMAND} -E copy ${page} ${CMAKE_BINARY_DIR}/man/${name}
                     COMMAND ${ORB_GZIP} -9nf ${CMAKE_BINARY_DIR}/man/${name}
                     DEPENDS ${page}
                     VERBATIM)
  list(APPEND ORB_MAN_GZ ${gz})
endforeach()
add_custom_target(orb_man ALL DEPENDS ${ORB_MAN_GZ})
install(FILES ${ORB_MAN_GZ} DESTINATION share/man/man1)

file(GLOB ORB_SYSTEMD_UNITS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/contrib/systemd/*.service
     ${CMAKE_SOURCE_DIR}/contrib/systemd/*.timer)
if(ORB_SYSTEMD_UNITS)
  install(FILES ${ORB_SYSTEMD_UNITS} DESTINATION lib/systemd/system)
endif()

# The changelog a native Debian package carries: one entry for this version, dated from
# SOURCE_DATE_EPOCH when it is set, else from the last commit, else from the time of configuring.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE ORB_COMMIT_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE ORB_GIT_STATUS)
  if(ORB_GIT_STATUS EQUAL 0 AND ORB_COMMIT_TIME MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${ORB_COMMIT_TIME})
  endif()
endif()
string(TIMESTAMP ORB_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
# What cpack is told when it runs (CPACK_PROJECT_CONFIG_FILE): the same time, which dates every
# member of the package, so that a package made later of the same commit has the same bytes.
set(ORB_CPACK_SETTINGS ${CMAKE_BINARY_DIR}/cpack-settings.cmake)
file(WRITE ${ORB_CPACK_SETTINGS} "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  file(APPEND ${ORB_CPACK_SETTINGS}
       "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} $ENV{SOURCE_DATE_EPOCH})\nendif()\n")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${ORB_CPACK_SETTINGS})
configure_file(${CMAKE_SOURCE_DIR}/cmake/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
                   COMMAND ${ORB_GZIP} -9nkf ${CMAKE_BINARY_DIR}/doc/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
                   VERBATIM)
add_custom_target(orb_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION share/doc/orb)

# What orb(1) and orbmaint-run(1) point an operator to: the README, the example maintenance
# program, the example settings of a site, and the examples for /etc/cron.d and
# /etc/logrotate.d, each under the folder and name it is copied to (cron passes over a name
# with a dot). They are examples only, never in place: their user and site may not exist.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/contrib/ORBMaint.example
              ${CMAKE_SOURCE_DIR}/contrib/orb.env DESTINATION share/doc/orb)
# The guides the README links to, under the same doc/ beside it, so that its links hold there.
file(GLOB ORB_GUIDES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/*.md)
install(FILES ${ORB_GUIDES} DESTINATION share/doc/orb/doc)
install(FILES ${CMAKE_SOURCE_DIR}/contrib/cron/orb DESTINATION share/doc/orb/examples/cron.d)
install(FILES ${CMAKE_SOURCE_DIR}/contrib/logrotate/orb
        DESTINATION share/doc/orb/examples/logrotate.d)

if(EXISTS ${CMAKE_SOURCE_DIR}/LICENSE)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/orb RENAME copyright)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps the newest FidoNet nodelist compressed in an archive")
set(CPACK_PACKAGE_DESCRIPTION
    "ORB finds today's FidoNet nodelist, compresses it with PKZIP or PKPAK, writes\n"
    "a hand-off batch for the operator's own maintenance batch file, deletes old\n"
    "nodelists and archives and logs the run. It is meant to run unattended, from\n"
    "cron or a systemd timer. The package holds orb and its own archivers pkzip\n"
    "(ZIP, deflated with libdeflate) and pkpak (ARC, crunched or squashed), which\n"
    "take the command lines of the DOS archivers of those names.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# libc as dpkg-shlibdeps (dpkg-dev) finds it in the programs, which carry the C++ runtime and
# libdeflate in themselves; the archivers need no other program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING)
  # A cross-built package is of the target's architecture, and dpkg-shlibdeps reads the target's
  # C library and its symbols file (DEBIAN/symbols) from the target root, where the target's
  # libc6 package is unpacked (scripts/cross-test); it is told the architecture when cpack runs.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ORB_DEBIAN_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ORB_TARGET_ROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  file(APPEND ${ORB_CPACK_SETTINGS} "set(ENV{DEB_HOST_ARCH} ${ORB_DEBIAN_ARCH})\n")
endif()
# To look into the archives by hand.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "unzip, arc")
include(CPack)
