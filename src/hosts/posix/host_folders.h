// Small steps on host folders that the file services and their temporary files share.
#pragma once

#include <dirent.h>

#include <cerrno>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"
#include "hosts/posix/errno_map.h"

namespace orb::platform {

// Which file a descriptor or a directory entry is: device and inode.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileId&) const = default;
};

// `name` in `directory` ("" for the current directory).
std::string Join(const std::string& directory, std::string_view name);

// The current directory's host path; empty when the host cannot tell.
std::string CurrentHostDirectory();

// "" stands for the current directory in our paths; the host wants ".".
const char* HostDirectoryName(const std::string& directory);

// open(2) with O_CLOEXEC and mode 0666, again after an interruption.
int OpenRetrying(const std::string& path, int flags);

// Hands each entry name of a directory to `visit`, in the host's order, without "." and "..";
// `visit` answers false to stop.
// A folder that fails to be read to its end is a failure: never taken for a shorter folder.
template <class Visit>
DosError ForEachEntry(const std::string& directory, Visit visit) {
  DIR* stream = opendir(HostDirectoryName(directory));
  if (stream == nullptr) return DosErrorFromErrno(errno, true);
  DosError error = kOk;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) {
      if (errno != 0) error = DosErrorFromErrno(errno);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && !visit(name)) break;
  }
  closedir(stream);
  return error;
}

}  // namespace orb::platform
