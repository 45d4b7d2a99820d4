// Plain true-or-false probes for files and directories, and the program's own path.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"

namespace orb::dos {

// A probe looks at no more than this many characters of a name.
inline constexpr std::size_t PROBE_NAME_MAX = 79;

// True when a file of that name can be opened for reading. Never fails, never asks.
bool FileExists(host::FileServices& files, std::string_view name);

// A file that could not be opened for reading: the failure number, and the host's words for it.
struct UnopenedFile {
  host::DosError error = host::kOk;
  host::FailedFile failed;
};

// Why the file cannot be opened for reading, opened as FileExists opens it; nothing when it
// opens (it is closed again). Never fails, never asks.
std::optional<UnopenedFile> WhyNotOpened(host::FileServices& files, std::string_view name);

// True for the failures that say a file is not there: no such file, or no folder on its way.
bool IsMissing(host::DosError error);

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
