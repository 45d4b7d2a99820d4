// Plain true-or-false probes for files and directories, and the program's own path.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "host/host.h"

namespace orb::dos {

// A probe looks at no more than this many characters of a name.
inline constexpr std::size_t PROBE_NAME_MAX = 79;

// True when a file of that name can be opened for reading. Never fails, never asks.
bool FileExists(host::FileServices& files, std::string_view name);

// Opens the file as FileExists does and, while it is open, hands its handle to `examine`, which
// reads what it needs through `files`; false when it cannot be opened, and `examine` is not
// called. Never fails, never asks.
bool ExamineFile(host::FileServices& files, std::string_view name,
                 const std::function<void(host::FileHandle)>& examine);

// True for an existing directory or drive root ("\", "X:", "X:\"); a trailing "\" in any other
// name, or a wildcard, answers false.
bool DirExists(host::FileServices& files, std::string_view name);

// The running program's full path, upper-cased; empty when the host cannot tell.
std::string ProgramPath(host::ProcessInfo& process);

}  // namespace orb::dos
