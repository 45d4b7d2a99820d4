#include "hosts/posix/terminal_modes.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "hosts/posix/signal_guard.h"

namespace orb::posix {

namespace {

// The signals that end a program from outside, and SIGABRT for an exception nobody caught.
constexpr std::size_t kEndCount = std::size(kEndingSignals) + 1;
// A stop from outside, and the continue after any stop.
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT};
constexpr std::size_t kSignalCount = kEndCount + std::size(kJobSignals);

int SignalAt(std::size_t i) {
  if (i < std::size(kEndingSignals)) return kEndingSignals[i];
  return i < kEndCount ? SIGABRT : kJobSignals[i - kEndCount];
}

// One terminal per process; a signal handler can reach only what lives here.
struct TerminalState {
  volatile sig_atomic_t active = 0;     // a TerminalModes owns `fd`
  volatile sig_atomic_t want_raw = 0;   // keys have been read: raw keys until the end
  volatile sig_atomic_t modes_set = 0;  // the terminal holds raw modes that `saved` undoes
  volatile sig_atomic_t saved_ok = 0;   // `saved` holds the modes found
  int fd = -1;
  termios saved{};
  termios raw{};
  int screen_fd = -1;
  char release[64] = {};
  volatile sig_atomic_t release_length = 0;
  struct sigaction previous[kSignalCount] = {};
  bool handled[kSignalCount] = {};
};

TerminalState g_terminal;
volatile sig_atomic_t g_screen_lost = 0;

void WriteAll(int fd, const char* bytes, std::size_t length) {
  // As every screen write: not stopped in the background by `stty tostop`.
  sigset_t tty_output;
  sigset_t previous;
  sigemptyset(&tty_output);
  sigaddset(&tty_output, SIGTTOU);
  sigprocmask(SIG_BLOCK, &tty_output, &previous);
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

bool Foreground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

void SetModes(const termios& modes) {
  while (tcsetattr(g_terminal.fd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

// Async-signal-safe from here to the handlers: write(2), tcgetpgrp(3), tcsetattr(3),
// sigaction(2), sigprocmask(2) and raise(3) only.

// The screen given back, and the modes found when the program changed them.
void PutBack(bool release_screen) {
  if (g_terminal.active == 0) return;
  if (release_screen && g_terminal.screen_fd >= 0 && g_terminal.release_length > 0) {
    WriteAll(g_terminal.screen_fd, g_terminal.release,
             static_cast<std::size_t>(g_terminal.release_length));
  }
  // Changing the modes from a background process group would stop the program; the shell that
  // has the terminal now keeps its own.
  if (g_terminal.modes_set == 0 || !Foreground(g_terminal.fd)) return;
  g_terminal.modes_set = 0;
  SetModes(g_terminal.saved);
}

void SetRawInForeground() {
  if (g_terminal.active == 0 || g_terminal.want_raw == 0 || g_terminal.saved_ok == 0) return;
  if (!Foreground(g_terminal.fd)) return;
  SetModes(g_terminal.raw);
  g_terminal.modes_set = 1;
}

void OnEndSignal(int signal_number) {
  const int saved_errno = errno;
  PutBack(true);
  g_terminal.active = 0;
  errno = saved_errno;
  // SA_RESETHAND gave the default action back and SA_NODEFER lets it act at once.
  raise(signal_number);
}

void OnStop(int signal_number);

void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

// The shell finds its own modes while the program is stopped.
void OnStop(int signal_number) {
  const int saved_errno = errno;
  if (g_terminal.modes_set != 0) PutBack(true);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal_number, &stop, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);  // stops here; SIGCONT goes on
  InstallStopHandler();
  // A process group that no shell could continue (an orphaned one) is not stopped at all.
  SetRawInForeground();
  g_screen_lost = 1;
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  SetRawInForeground();
  g_screen_lost = 1;
  errno = saved_errno;
}

void AtExit() {
  PutBack(true);
}

}  // namespace

TerminalModes::TerminalModes(int input_fd, int output_fd) {
  const int fd = isatty(input_fd) ? input_fd : isatty(output_fd) ? output_fd : -1;
  if (fd < 0 || g_terminal.active != 0) return;

  g_terminal.fd = fd;
  g_terminal.want_raw = 0;
  g_terminal.modes_set = 0;
  g_terminal.saved_ok = 0;
  g_terminal.screen_fd = -1;
  g_terminal.release_length = 0;
  g_terminal.active = 1;
  owner_ = true;

  for (std::size_t i = 0; i < kSignalCount; ++i) {
    const int signal_number = SignalAt(i);
    g_terminal.handled[i] = false;
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) != 0) continue;
    if (previous.sa_handler == SIG_IGN) continue;  // an ignored signal ends or stops nothing
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (i < kEndCount) {
      action.sa_handler = OnEndSignal;
      action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    } else {
      action.sa_handler = signal_number == SIGTSTP ? OnStop : OnContinue;
      action.sa_flags = SA_RESTART;
    }
    if (sigaction(signal_number, &action, nullptr) == 0) {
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

bool TerminalModes::InForeground(int fd) {
  return Foreground(fd);
}

bool TerminalModes::EnterRaw() {
  if (!owner_) return false;
  if (g_terminal.modes_set != 0) return true;
  if (!Foreground(g_terminal.fd)) return false;
  if (g_terminal.saved_ok == 0) {
    termios saved{};
    if (tcgetattr(g_terminal.fd, &saved) != 0) return false;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_terminal.saved = saved;
    g_terminal.raw = raw;
    g_terminal.saved_ok = 1;
  }
  {
    // Blocked, so that a stop or continue does not come between the decision and the change.
    const SignalBlock job({SIGTSTP, SIGCONT});
    g_terminal.want_raw = 1;
    SetRawInForeground();
  }
  return g_terminal.modes_set != 0;
}

bool TerminalModes::raw() const {
  return owner_ && g_terminal.modes_set != 0;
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
  g_terminal.want_raw = 0;
  PutBack(false);
  g_terminal.active = 0;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (g_terminal.handled[i]) sigaction(SignalAt(i), &g_terminal.previous[i], nullptr);
    g_terminal.handled[i] = false;
  }
  owner_ = false;
}

void TerminalModes::NoteScreenLost() {
  g_screen_lost = 1;
}

bool TerminalModes::TakeScreenLost() {
  if (g_screen_lost == 0) return false;
  g_screen_lost = 0;
  return true;
}

}  // namespace orb::posix
