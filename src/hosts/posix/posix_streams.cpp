/*
 * Answers what the standard streams are connected to by asking the descriptors anew at each call,
 * and writes diagnostics to standard error. No state is kept between calls.
 */
#include "hosts/posix/posix_streams.h"

#include <errno.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "hosts/posix/posix_display.h"

namespace orb::posix {

bool PosixStreams::InputRedirected() {
  return isatty(STDIN_FILENO) == 0;
}

bool PosixStreams::OutputRedirected() {
  return isatty(STDOUT_FILENO) == 0;
}

// Drops the line when both streams are terminals with the same device number (st_rdev). If either
// is redirected or fstat fails, the line is written.
void PosixStreams::WriteDiagnostic(std::string_view line) {
  struct stat error_file {};
  struct stat output_file {};
  // The screen is on standard output's terminal; a line there would spoil it.
  if (isatty(STDERR_FILENO) != 0 && isatty(STDOUT_FILENO) != 0 &&
      fstat(STDERR_FILENO, &error_file) == 0 && fstat(STDOUT_FILENO, &output_file) == 0 &&
      error_file.st_rdev == output_file.st_rdev) {
    return;
  }
  std::string text(line);
  text += '\n';
  bool gone = false;
  WriteOutput(STDERR_FILENO, text, gone);
}

std::optional<std::pair<int, int>> PosixStreams::TerminalSize() {
  winsize size{};
  // The size is that of standard output's terminal; redirected output has none.
  if (isatty(STDOUT_FILENO) == 0 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
    return std::nullopt;
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;  // a terminal that cannot tell
  return std::pair<int, int>{size.ws_col, size.ws_row};
}

}  // namespace orb::posix
