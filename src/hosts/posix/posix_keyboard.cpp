#include "hosts/posix/posix_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "hosts/posix/signal_guard.h"

namespace orb::platform {

namespace {

KeyDecoder::Time Now() {
  return std::chrono::duration_cast<KeyDecoder::Time>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// A wait in the background looks this often whether the program is in the foreground again
// (a continue after a stop ends the wait at once).
constexpr int kBackgroundRecheckMs = 200;

}  // namespace

PosixKeyboard::PosixKeyboard(int fd, bool terminal, TerminalModes& modes,
                             KeyDecoder::Time esc_timeout)
    : fd_(fd), terminal_(terminal), modes_(modes), decoder_(esc_timeout) {}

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
    if (redraw_) redraw_();
    return 0;
  }
  if (ready < 0 && errno == EINTR) return 0;
  return ready;
}

bool PosixKeyboard::ReadInput(int timeout_ms) {
  if (ended_) return false;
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
    ended_ = true;
    decoder_.EndOfInput();
    return false;
  }
  decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), Now());
  return true;
}

std::optional<Key> PosixKeyboard::Decoded() {
  if (!ready_) {
    ready_ = decoder_.Next(Now());
    if (ready_) ToggleInsertOnInsertKey(*ready_, shift_flags_);
  }
  return ready_;
}

std::optional<Key> PosixKeyboard::TakeKey(bool wait) {
  for (;;) {
    if (const auto key = Decoded()) {
      ready_.reset();
      return key;
    }
    const bool readable = KeyMode();
    // What is already there may complete what the decoder holds.
    if (readable && ReadInput(0)) continue;
    if (ended_) {
      const auto key = Decoded();
      ready_.reset();
      return key;
    }
    if (!wait) return std::nullopt;
    int timeout_ms = readable ? -1 : kBackgroundRecheckMs;
    if (const auto deadline = decoder_.Deadline()) {
      timeout_ms = static_cast<int>(std::max<std::int64_t>((*deadline - Now()).count(), 0) + 1);
    }
    if (readable) {
      ReadInput(timeout_ms);
    } else {
      WaitInput(timeout_ms, false);
    }
  }
}

std::optional<Key> PosixKeyboard::WaitKey() {
  return TakeKey(true);
}

std::optional<Key> PosixKeyboard::PollKey() {
  return TakeKey(false);
}

void PosixKeyboard::FlushTypeAhead() {
  const bool readable = KeyMode();
  // The keys of a pipe are a script and stay.
  if (!terminal_) return;
  if (readable) tcflush(fd_, TCIFLUSH);
  decoder_.Clear();
  ready_.reset();
}

void PosixKeyboard::PauseUnlessKey(int milliseconds) {
  const auto deadline = Now() + KeyDecoder::Time(std::max(milliseconds, 0));
  for (;;) {
    if (Decoded()) return;  // the key stays to be read
    const bool readable = KeyMode();
    const auto now = Now();
    if (now >= deadline) return;
    auto span = deadline - now;
    if (const auto decided = decoder_.Deadline()) {
      span = std::min(span, *decided - now + KeyDecoder::Time(1));
    }
    const int wait_ms = static_cast<int>(std::max<std::int64_t>(span.count(), 0));
    if (ended_ || !readable) {
      // Nothing can come, or nothing may be read; the pause lasts its time all the same.
      WaitInput(wait_ms, false);
    } else {
      ReadInput(wait_ms);
    }
  }
}

void PosixKeyboard::AwaitInputUnread() {
  for (;;) {
    // A key taken in already cannot go back; it counts as there.
    if (ended_ || Decoded()) return;
    // Raw keys, so that one key makes a terminal readable; a terminal keeps what was typed when
    // its modes come back at the end.
    if (!KeyMode()) {
      WaitInput(kBackgroundRecheckMs, false);
      continue;
    }
    // A file is always readable, and so is a pipe that has ended.
    if (WaitInput(-1, true) != 0) return;
  }
}

}  // namespace orb::platform
