/*
 * Builds host paths and opens names in folders, preferring a held folder's descriptor to its path:
 * the choice becomes a NameAt, which OpenRetrying hands to openat.
 */
#include "hosts/posix/host_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orb::posix {

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  // An empty directory gets no slash, or "a" would become "/a" in the root.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string CurrentHostDirectory() {
  std::string path(4096, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {};
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

FolderDescriptor::~FolderDescriptor() {
  close(fd_);
}

NameAt InFolder(const std::string& directory, const FolderDescriptor* held, std::string_view name) {
  if (held != nullptr) return {held->fd(), std::string(name)};
  return {AT_FDCWD, Join(directory, name)};
}

const char* HostDirectoryName(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

int OpenRetrying(const std::string& path, int flags) {
  return OpenRetrying(NameAt{AT_FDCWD, path}, flags);
}

int OpenRetrying(const NameAt& name, int flags) {
  int fd;
  do {
    // The mode counts only when `flags` creates a file, and the umask narrows it.
    fd = openat(name.folder, name.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenFolder(const std::string& directory, const FolderDescriptor* held) {
  // Opening "." under the held descriptor gives a new one that can be read, which an O_PATH
  // descriptor cannot.
  const NameAt folder =
      held != nullptr ? NameAt{held->fd(), "."} : NameAt{AT_FDCWD, HostDirectoryName(directory)};
  return OpenRetrying(folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace orb::posix
