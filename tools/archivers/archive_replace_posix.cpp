// The new archive's temporary file on a POSIX host: ORB's own temporary files, so that a run of
// either program removes what a killed run of the other left.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archivers/archive_files.h"
#include "hosts/posix/temporary_files.h"

namespace orb::archivers {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
  posix::TemporaryFiles::RemoveStale(FolderOf(path), nullptr);
}

bool ReplaceWholeFile(const std::string& path,
                      const std::function<bool(const ByteWriter&)>& produce, std::string& error) {
  posix::TemporaryFiles temporaries;
  posix::FilePlace place{FolderOf(path), nullptr, {}};
  const int fd = temporaries.Make(place);
  const std::string temporary = place.Path();
  if (fd < 0) {
    error = std::string("cannot be written: ") + std::strerror(errno);
    return false;
  }
  posix::TemporaryFiles::TakeOverModeAndOwner(fd, {AT_FDCWD, path});
  int failure = 0;
  const bool produced = produce([&](std::string_view bytes) {
    if (WriteAll(fd, bytes)) return true;
    failure = errno;
    return false;
  });
  if (produced && fsync(fd) != 0) failure = errno;
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (produced && failure == 0 && rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (!produced || failure != 0) {
    unlink(temporary.c_str());
    error = failure != 0 ? std::string("cannot be written: ") + std::strerror(failure)
                         : std::string("cannot be written");
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int folder_fd = open(place.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
  return true;
}

}  // namespace orb::archivers
