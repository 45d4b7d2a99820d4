// Finding a program file the way the command interpreter found one: in the directories of PATH,
// each name looked up exactly first and then ignoring case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orb::posix {

// The directories of a PATH value, separated by ":"; an empty one means the current directory.
std::vector<std::string> SearchDirectories(std::string_view search_path);

// True for a regular file that may be executed.
bool IsExecutableFile(const std::string& path);

// The executable file `name` in `directory`: the exact name first; else the first in byte order
// of the names equal to it ignoring case. `name` is a host name, the UTF-8 form of a DOS name:
// ignoring a-z it equals no host name that lacks a code page 437 form.
std::optional<std::string> FindInDirectory(const std::string& directory, std::string_view name);

}  // namespace orb::posix
