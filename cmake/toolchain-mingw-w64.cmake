# Cross-builds the Windows console program with mingw-w64 (the -posix thread model, which the
# standard library's threads and std::mutex need), and runs what it built under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORB_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORB_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORB_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORB_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ORB_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One program file each, with no runtime DLLs to ship beside it; no time of linking in its
# header, so that the same sources give the same program whenever they are built.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
# The tests run under wine without address-space randomization (setarch -R): Debian's wine has
# no preloader, so its loader's heap goes anywhere in the gigabyte above the loader, and about
# one start in a few thousand finds it over the page that wine maps for the system's shared data
# (0x7ffe0000); that start ends at once with exit code 1 and, under WINEDEBUG=-all, no word.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all setarch -R wine)
