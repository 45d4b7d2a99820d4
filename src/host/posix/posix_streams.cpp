/*
 * Tells whether standard input and output are terminals, and how large the output terminal is.
 */
#include "host/posix/posix_streams.h"

#include <sys/ioctl.h>
#include <unistd.h>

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

}  // namespace orb::platform
