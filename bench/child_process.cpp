/*
 * Builds the environment for a child, then forks, runs the program there and waits for it, turning
 * its exit status and resource usage into one number.
 */
#include "child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

extern char** environ;

namespace orb::bench {

namespace {

// The pointers lead into `texts`, which must outlive them unchanged; exec needs the closing null.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::vector<std::string> Environment(const std::vector<std::string>& replaced) {
  std::vector<std::string> result;
  for (char** each = environ; *each != nullptr; ++each) {
    const std::string_view entry = *each;
    const std::string_view name = entry.substr(0, entry.find('='));
    const bool dropped = name == "ZIP" || name == "ZIPOPT" || name.starts_with("ORB_DRIVE_") ||
                         std::any_of(replaced.begin(), replaced.end(), [&](const std::string& r) {
                           return r.substr(0, r.find('=')) == name;
                         });
    if (!dropped) result.emplace_back(entry);
  }
  result.insert(result.end(), replaced.begin(), replaced.end());
  return result;
}

long Run(Command command) {
  // Both arrays are made before the fork, leaving the child only system calls and the exec.
  std::vector<char*> arguments = Pointers(command.arguments);
  std::vector<char*> environment = Pointers(command.environment);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    // _exit keeps the child from flushing stdio buffers copied from the parent; 127 then fails the
    // status check unless 127 is expected.
    if (null < 0 || chdir(command.directory.c_str()) != 0) _exit(127);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    execvpe(arguments[0], arguments.data(), environment.data());
    _exit(127);
  }
  if (pid < 0) return -1;
  int status = 0;
  rusage usage{};
  // A signal may interrupt the wait, which is then repeated.
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != command.status) return -1;
  // Linux counts ru_maxrss in KiB: 2048 becomes 2097152 bytes.
  return usage.ru_maxrss * 1024L;
}

}  // namespace orb::bench
