#include "host/posix/posix_streams.h"

#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace orb::platform {

bool PosixStreams::InputRedirected() {
  return isatty(STDIN_FILENO) == 0;
}

bool PosixStreams::OutputRedirected() {
  return isatty(STDOUT_FILENO) == 0;
}

std::optional<std::pair<int, int>> PosixStreams::TerminalSize() {
  winsize size{};
  // Only standard output is asked, so redirected output has no size even when input is a terminal.
  if (isatty(STDOUT_FILENO) == 0 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
    return std::nullopt;
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;  // a terminal that cannot tell
  return std::pair<int, int>{size.ws_col, size.ws_row};
}

void PosixStreams::WriteDiagnostic(std::string_view line) {
  const std::string whole = std::string(line) + "\n";
  std::string_view rest = whole;
  while (!rest.empty()) {
    const ssize_t written = write(STDERR_FILENO, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to say it: the exit status still tells
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace orb::platform
