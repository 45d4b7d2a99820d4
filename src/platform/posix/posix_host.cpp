/*
 * Assembles the POSIX services into one Host and connects those that depend on each other. SIGPIPE
 * is ignored before any member is built, the terminal modes are shared by display and keyboard,
 * and the constructor body then links keyboard to display and tells the files where the program
 * lives.
 */
#include "platform/posix/posix_host.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace orb::platform {

namespace {

std::optional<std::string> Environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool IgnoreSigpipe() {
  // A closed standard output must never stop a run half way.
  signal(SIGPIPE, SIG_IGN);
  return true;
}

}  // namespace

PosixHost::PosixHost(int argc, char** argv)
    : files_((IgnoreSigpipe(), DriveTable::FromEnvironment(Environment))),
      process_(argc, argv, LocaleIsUtf8(Environment)),
      modes_(STDIN_FILENO, STDOUT_FILENO),
      display_(STDOUT_FILENO, isatty(STDOUT_FILENO) != 0, PosixDisplay::ColourFromEnvironment(),
               modes_),
      keyboard_(STDIN_FILENO, isatty(STDIN_FILENO) != 0, modes_),
      runner_(files_, Environment("PATH").value_or("/usr/local/bin:/usr/bin:/bin")),
      host_{files_, clock_, process_, streams_, video_, display_, keyboard_, runner_, timer_} {
  // The callback captures this, so the object must stay at its address while keyboard_ can call
  // it.
  keyboard_.OnScreenLost([this] { display_.Redraw(video_); });
  if (const std::optional<std::string>& program = process_.HostProgramPath()) {
    // Cuts the file name off: "/opt/orb/orb" gives "/opt/orb".
    files_.PinProgramFolder(program->substr(0, program->rfind('/')));
  }
}

}  // namespace orb::platform
