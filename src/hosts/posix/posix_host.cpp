#include "hosts/posix/posix_host.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace orb::posix {

namespace {

std::optional<std::string> Environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// A standard stream that the caller closed (`orb >&-`) is opened on /dev/null before the program
// opens a file: the first file opened would otherwise take its number, and the screen's rows or
// the keys would go to that file.
bool OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDWR);
    if (opened > fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  return true;
}

bool IgnoreSigpipe() {
  // A closed standard output must never stop a run half way.
  signal(SIGPIPE, SIG_IGN);
  return true;
}

}  // namespace

PosixHost::PosixHost(int argc, char** argv)
    : files_((OpenClosedStandardStreams(), IgnoreSigpipe(),
              dos::DriveTable::FromEnvironment(Environment))),
      process_(argc, argv, LocaleIsUtf8(Environment)),
      modes_(STDIN_FILENO, STDOUT_FILENO),
      traits_(TerminalTraits::FromEnvironment(isatty(STDOUT_FILENO) != 0, Environment)),
      display_(MakePosixDisplay(STDOUT_FILENO, traits_, hosts::HostDisplay::ColourFromEnvironment(),
                                modes_)),
      keyboard_(STDIN_FILENO, isatty(STDIN_FILENO) != 0, modes_),
      runner_(files_, Environment("PATH").value_or("/usr/local/bin:/usr/bin:/bin")),
      timer_(traits_.draws),
      host_{files_, clock_, process_, streams_, video_, *display_, keyboard_, runner_, timer_} {
  keyboard_.OnScreenLost([this] { display_->Redraw(video_); });
  if (const std::optional<std::string>& program = process_.HostProgramPath()) {
    files_.PinProgramFolder(program->substr(0, program->rfind('/')));
  }
}

}  // namespace orb::posix
