// The archivers' only way to the disk, through the C++ library's files alone, so that the same
// code runs on Windows and on the POSIX hosts the tests run on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windows/dos_stamp.h"

namespace orb::archivers {

enum class PathKind { kMissing, kFile, kOther };

PathKind KindOf(const std::string& path);

// Read-only as DOS has it: the owner may not write. Checked before an archive is replaced,
// since a rename over the file would ignore it.
bool IsReadOnly(const std::string& path);

std::optional<std::uint64_t> FileSize(const std::string& path);

// The whole file; nothing, with the reason in `error`, when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error);

// The local time of the file's last change.
std::optional<DosStamp> ModificationStamp(const std::string& path);

// Writes the bytes to a new file beside `path` and renames it over `path`, so that either the
// old file stays whole or the new one is there whole. An existing file's permissions are kept.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes, std::string& error);

bool RemoveFile(const std::string& path, std::string& error);

// The files that a name stands for: itself, or for a name with "*" or "?" in its last part the
// files of its folder that the pattern matches by the DOS 8.3 rule, in name order.
std::vector<std::string> MatchingFiles(const std::string& name);

}  // namespace orb::archivers
