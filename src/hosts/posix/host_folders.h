// Small steps on host folders that the file services and their temporary files share.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/host.h"
#include "hosts/posix/errno_map.h"

namespace orb::posix {

// Which file a descriptor or a directory entry is: device and inode.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileId&) const = default;
};

// `name` in `directory` ("" for the current directory).
std::string Join(const std::string& directory, std::string_view name);

// A folder held open (O_PATH), closed when the last one that uses it lets it go: a name resolved
// in it is acted on in it, wherever its path leads meanwhile.
class FolderDescriptor {
 public:
  explicit FolderDescriptor(int fd) : fd_(fd) {}
  ~FolderDescriptor();
  FolderDescriptor(const FolderDescriptor&) = delete;
  FolderDescriptor& operator=(const FolderDescriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A name as the *at calls take it: relative to the held folder, or a path from the current
// directory when the folder is not held (AT_FDCWD).
struct NameAt {
  int folder;
  std::string name;
  const char* c_str() const { return name.c_str(); }
};

// `name` in `directory`, through `held` when it is there.
NameAt InFolder(const std::string& directory, const FolderDescriptor* held, std::string_view name);

// Where a file is: its folder's host path, the folder held open when it is, and its name there.
struct FilePlace {
  std::string directory;
  std::shared_ptr<const FolderDescriptor> folder;
  std::string leaf;

  NameAt At() const { return InFolder(directory, folder.get(), leaf); }
  std::string Path() const { return Join(directory, leaf); }
};

// The current directory's host path; empty when the host cannot tell.
std::string CurrentHostDirectory();

// "" stands for the current directory in our paths; the host wants ".".
const char* HostDirectoryName(const std::string& directory);

// open(2) with O_CLOEXEC and mode 0666, again after an interruption.
int OpenRetrying(const std::string& path, int flags);
int OpenRetrying(const NameAt& name, int flags);

// The folder itself, opened for reading (for a listing or a sync); -1 when it cannot be.
int OpenFolder(const std::string& directory, const FolderDescriptor* held);

// Hands each entry name of a directory to `visit`, in the host's order, without "." and "..";
// `visit` answers false to stop.
// A folder that fails to be read to its end is a failure: never taken for a shorter folder.
// The folder is read through `held` when it is there.
template <class Visit>
host::DosError ForEachEntry(const std::string& directory, Visit visit,
                            const FolderDescriptor* held = nullptr) {
  const int fd = OpenFolder(directory, held);
  DIR* stream = fd < 0 ? nullptr : fdopendir(fd);
  if (stream == nullptr) {
    const int error_number = errno;
    if (fd >= 0) close(fd);
    return DosErrorFromErrno(error_number, true);
  }
  host::DosError error = host::kOk;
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

}  // namespace orb::posix
