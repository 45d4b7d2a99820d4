#include "platform/posix/terminal_modes.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orb::platform {

namespace {

// The signals that end a program from outside, and SIGABRT for an exception nobody caught.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT};
constexpr std::size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// One terminal per process; a signal handler can reach only what lives here.
struct TerminalState {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios saved{};
  termios program{};
  termios raw{};
  int screen_fd = -1;
  char release[64] = {};
  volatile sig_atomic_t release_length = 0;
  struct sigaction previous[kSignalCount] = {};
  bool handled[kSignalCount] = {};
};

TerminalState g_terminal;

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void PutBack(bool release_screen) {
  if (g_terminal.active == 0) return;
  g_terminal.active = 0;
  if (release_screen && g_terminal.screen_fd >= 0 && g_terminal.release_length > 0) {
    WriteAll(g_terminal.screen_fd, g_terminal.release,
             static_cast<std::size_t>(g_terminal.release_length));
  }
  tcsetattr(g_terminal.fd, TCSANOW, &g_terminal.saved);
}

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  PutBack(true);
  errno = saved_errno;
  // SA_RESETHAND gave the default action back and SA_NODEFER lets it act at once.
  raise(signal_number);
}

void AtExit() {
  PutBack(true);
}

void SetModes(const termios& modes) {
  while (tcsetattr(g_terminal.fd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

}  // namespace

TerminalModes::TerminalModes(int input_fd, int output_fd) {
  const int fd = isatty(input_fd) ? input_fd : isatty(output_fd) ? output_fd : -1;
  if (fd < 0 || g_terminal.active != 0) return;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return;

  g_terminal.fd = fd;
  g_terminal.saved = saved;
  g_terminal.screen_fd = -1;
  g_terminal.release_length = 0;
  // The program's modes: no echo, and no line editing either, so that a key typed between two
  // reads is neither edited away nor held back until a line end.
  termios program = saved;
  program.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL | ICANON));
  program.c_cc[VMIN] = 1;
  program.c_cc[VTIME] = 0;
  g_terminal.program = program;
  termios raw = program;
  raw.c_lflag &= static_cast<tcflag_t>(~(ISIG | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
  g_terminal.raw = raw;

  g_terminal.active = 1;
  owner_ = true;
  SetModes(program);

  for (std::size_t i = 0; i < kSignalCount; ++i) {
    g_terminal.handled[i] = false;
    struct sigaction previous {};
    if (sigaction(kSignals[i], nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // an ignored signal ends nothing
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    if (sigaction(kSignals[i], &action, nullptr) == 0) {
      g_terminal.previous[i] = previous;
      g_terminal.handled[i] = true;
    }
  }
  static bool at_exit_registered = false;
  if (!at_exit_registered) at_exit_registered = std::atexit(AtExit) == 0;
}

TerminalModes::~TerminalModes() {
  if (!owner_) return;
  // Still owned here means the display never finished: an exception is on its way out.
  PutBack(true);
  Restore();
}

void TerminalModes::EnterRaw() {
  if (!owner_ || raw_ || g_terminal.active == 0) return;
  SetModes(g_terminal.raw);
  raw_ = true;
}

void TerminalModes::LeaveRaw() {
  if (!owner_ || !raw_ || g_terminal.active == 0) return;
  SetModes(g_terminal.program);
  raw_ = false;
}

void TerminalModes::SetScreenRelease(int fd, std::string_view bytes) {
  if (!owner_) return;
  g_terminal.release_length = 0;
  const std::size_t length = std::min(bytes.size(), sizeof(g_terminal.release));
  std::memcpy(g_terminal.release, bytes.data(), length);
  g_terminal.screen_fd = fd;
  g_terminal.release_length = static_cast<sig_atomic_t>(length);
}

void TerminalModes::Restore() {
  if (!owner_) return;
  PutBack(false);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (g_terminal.handled[i]) sigaction(kSignals[i], &g_terminal.previous[i], nullptr);
    g_terminal.handled[i] = false;
  }
  owner_ = false;
  raw_ = false;
}

}  // namespace orb::platform
