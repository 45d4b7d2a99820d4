/*
 * Gives plain output, pauses and a single-key wait directly on the standard descriptors. Calls
 * interrupted by a signal are resumed, and terminal modes are changed only for the length of one
 * key wait.
 */
#include "platform/posix/posix_plain_console.h"

#include <errno.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace orb::platform {

void PosixPlainConsole::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a closed output loses the text, nothing else
    // write may accept only part of the bytes; the rest goes out in the next round.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool PosixPlainConsole::InputRedirected() {
  return isatty(STDIN_FILENO) == 0;
}

bool PosixPlainConsole::OutputRedirected() {
  return isatty(STDOUT_FILENO) == 0;
}

void PosixPlainConsole::Pause(int milliseconds) {
  // 1500 becomes 1 second and 500,000,000 nanoseconds.
  timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
  // An interrupted nanosleep stores the time left in wait, so the loop sleeps only the remainder.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void PosixPlainConsole::WaitForFreshKey() {
  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    // Without ICANON a single key ends the read, with no Enter needed.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    // Drops keys typed earlier, so only a new one counts.
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
  char key = 0;
  // End of input returns 0 and also ends the wait.
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace orb::platform
