#include "hosts/posix/posix_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "hosts/posix/signal_guard.h"

namespace orb::posix {

PosixKeyboard::PosixKeyboard(int fd, bool terminal, TerminalModes& modes,
                             text::KeyDecoder::Time esc_timeout)
    : DecodingKeyboard(esc_timeout), fd_(fd), terminal_(terminal), modes_(modes) {}

bool PosixKeyboard::KeyMode() {
  modes_.EnterRaw();
  const bool foreground = !terminal_ || TerminalModes::InForeground(fd_);
  if (foreground && background_) TerminalModes::NoteScreenLost();  // the shell wrote meanwhile
  background_ = !foreground;
  return foreground;
}

int PosixKeyboard::WaitInput(int timeout_ms, bool watch) {
  int ready = 0;
  bool lost = false;
  {
    // Blocked until ppoll, so that a resize or continue just before the wait still ends it.
    const SignalBlock wake({SIGWINCH, SIGCONT});
    lost = TerminalModes::TakeScreenLost();
    if (!lost) {
      pollfd input{fd_, POLLIN, 0};
      timespec span{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
      ready = ppoll(watch ? &input : nullptr, watch ? 1 : 0, timeout_ms < 0 ? nullptr : &span,
                    &wake.previous());
    }
  }
  if (lost || (ready < 0 && errno == EINTR && TerminalModes::TakeScreenLost())) {
    KeyMode();
    ScreenLost();
    return 0;
  }
  if (ready < 0 && errno == EINTR) return 0;
  return ready;
}

bool PosixKeyboard::ReadInput(int timeout_ms) {
  const int ready = WaitInput(timeout_ms, true);
  if (ready == 0) return false;
  char bytes[256];
  ssize_t count = -1;
  if (ready > 0) {
    do {
      count = read(fd_, bytes, sizeof bytes);
    } while (count < 0 && errno == EINTR);
  }
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  if (count <= 0) {
    // The end of a pipe or file, or an input that is gone: no key will ever come.
    EndOfInput();
    return false;
  }
  Feed(std::string_view(bytes, static_cast<std::size_t>(count)));
  return true;
}

void PosixKeyboard::FlushTypeAhead() {
  const bool readable = KeyMode();
  // The keys of a pipe are a script and stay.
  if (!terminal_) return;
  if (readable) tcflush(fd_, TCIFLUSH);
  DropTypeAhead();
}

void PosixKeyboard::AwaitInputUnread() {
  for (;;) {
    // A key taken in already cannot go back; it counts as there.
    if (ended() || Decoded()) return;
    // Raw keys, so that one key makes a terminal readable; a terminal keeps what was typed when
    // its modes come back at the end.
    if (!KeyMode()) {
      Idle(kUnreadableRecheckMs);
      continue;
    }
    // A file is always readable, and so is a pipe that has ended.
    if (WaitInput(-1, true) != 0) return;
  }
}

}  // namespace orb::posix
