// The names the archivers are given and print, as the host's paths: on POSIX the bytes as they
// are; on Windows code page 437 text, as ORB's own names are and as orb.exe passes them, in the
// UTF-16 that Windows takes (host_names_posix.cpp, host_names_win32.cpp). Every path that the
// archivers open, list, create or rename goes through it, so that the folder a name is read from
// is the one written to.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orb::archivers {

std::filesystem::path HostPath(const std::string& name);

// A host path as a name: on Windows a character without a code page 437 form is "\xA8".
std::string NameOf(const std::filesystem::path& path);

// The program's arguments after its own name, as names: on Windows read from the UTF-16
// command line, not from the C runtime's argv in the ANSI code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace orb::archivers
