// The archivers' only way to the disk: the C++ library's files, and for the new archive's
// temporary file, its sync and its rename the host's own calls (archive_replace_posix.cpp,
// archive_replace_win32.cpp), so that the same code runs on Windows and on POSIX hosts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/byte_source.h"
#include "archivers/dos_stamp.h"

namespace orb::archivers {

enum class PathKind { kMissing, kFile, kFolder, kOther };

PathKind KindOf(const std::string& path);

// Read-only as DOS has it: the owner may not write. Checked before an archive is replaced,
// since a rename over the file would ignore it.
bool IsReadOnly(const std::string& path);

std::optional<std::uint64_t> FileSize(const std::string& path);

// The whole file; nothing, with the reason in `error`, when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error);

// The file open to be read a piece at a time; nothing, with the reason in `error`, when it cannot
// be opened.
std::unique_ptr<ByteSource> OpenForReading(const std::string& path, std::string& error);

// The local time of the file's last change.
std::optional<DosStamp> ModificationStamp(const std::string& path);

// Takes the bytes of a file in pieces; false when they cannot be written.
using ByteWriter = std::function<bool(std::string_view)>;

// Writes a new file through `produce` to a hidden temporary file in the folder of `path`, syncs
// it to disk and renames it over `path`: either the old file stays whole or the new one is there
// whole, and no temporary file stays behind. An existing file's mode is kept; a new one gets the
// mode the umask leaves. False, with the reason in `error`, when `produce` or the host fails.
bool ReplaceWholeFile(const std::string& path,
                      const std::function<bool(const ByteWriter&)>& produce, std::string& error);

// Removes the temporary files of this program and of ORB in the folder of `path` that a killed
// run left behind (their process has ended).
void RemoveStaleTemporaries(const std::string& path);

// The folder a file name is in, "." for a bare name.
std::string FolderOf(const std::string& path);

bool RemoveFile(const std::string& path, std::string& error);

// The files that a name stands for: itself, or for a name with "*" or "?" in its last part the
// files of its folder that the pattern matches by the DOS 8.3 rule, in name order.
std::vector<std::string> MatchingFiles(const std::string& name);

}  // namespace orb::archivers
