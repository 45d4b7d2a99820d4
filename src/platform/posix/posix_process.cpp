#include "platform/posix/posix_process.h"

#include <unistd.h>

#include <algorithm>

namespace orb::platform {

PosixProcess::PosixProcess(int argc, char** argv)
    : arguments_(argv + std::min(argc, 1), argv + argc) {}

std::optional<std::string> PosixProcess::ProgramPath() {
  // The running executable itself, not argv[0] and not the current directory.
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return HostPathToDos(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string PosixProcess::CommandLine() {
  std::string line;
  for (const std::string& argument : arguments_) {
    if (&argument != &arguments_.front()) line += ' ';
    line += argument;
  }
  return line;
}

std::string HostPathToDos(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace orb::platform
