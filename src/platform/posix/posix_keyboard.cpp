#include "platform/posix/posix_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace orb::platform {

namespace {

constexpr std::uint8_t kInsertToggle = 0x80;
constexpr std::uint8_t kInsertScan = 82;

KeyDecoder::Time Now() {
  return std::chrono::duration_cast<KeyDecoder::Time>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// Raw keys for as long as the program reads them; the modes it found come back afterwards.
class RawWhileReading {
 public:
  RawWhileReading(TerminalModes& modes, bool terminal) : modes_(modes), was_raw_(modes.raw()) {
    if (terminal) modes_.EnterRaw();
  }
  ~RawWhileReading() {
    if (!was_raw_) modes_.LeaveRaw();
  }
  RawWhileReading(const RawWhileReading&) = delete;
  RawWhileReading& operator=(const RawWhileReading&) = delete;

 private:
  TerminalModes& modes_;
  bool was_raw_;
};

}  // namespace

PosixKeyboard::PosixKeyboard(int fd, bool terminal, TerminalModes& modes,
                             KeyDecoder::Time esc_timeout)
    : fd_(fd), terminal_(terminal), modes_(modes), decoder_(esc_timeout) {}

bool PosixKeyboard::ReadInput(int timeout_ms) {
  if (ended_) return false;
  pollfd watch{fd_, POLLIN, 0};
  const int ready = poll(&watch, 1, timeout_ms);
  if (ready < 0 && errno == EINTR) return false;
  if (ready == 0) return false;
  char bytes[256];
  ssize_t count = -1;
  if (ready > 0) {
    do {
      count = read(fd_, bytes, sizeof bytes);
    } while (count < 0 && errno == EINTR);
  }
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
    // The keyboard BIOS flipped the Insert bit itself, the moment the key came in.
    if (ready_ && ready_->code == 0 && ready_->scan == kInsertScan) shift_flags_ ^= kInsertToggle;
  }
  return ready_;
}

std::optional<Key> PosixKeyboard::TakeKey(bool wait) {
  const RawWhileReading raw(modes_, terminal_);
  for (;;) {
    if (const auto key = Decoded()) {
      ready_.reset();
      return key;
    }
    // What is already there may complete what the decoder holds.
    if (ReadInput(0)) continue;
    if (ended_) {
      const auto key = Decoded();
      ready_.reset();
      return key;
    }
    if (!wait) return std::nullopt;
    int timeout_ms = -1;
    if (const auto deadline = decoder_.Deadline()) {
      timeout_ms = static_cast<int>(std::max<std::int64_t>((*deadline - Now()).count(), 0) + 1);
    }
    ReadInput(timeout_ms);
  }
}

std::optional<Key> PosixKeyboard::WaitKey() {
  return TakeKey(true);
}

std::optional<Key> PosixKeyboard::PollKey() {
  return TakeKey(false);
}

void PosixKeyboard::FlushTypeAhead() {
  // The keys of a pipe are a script and stay.
  if (!terminal_) return;
  tcflush(fd_, TCIFLUSH);
  decoder_.Clear();
  ready_.reset();
}

void PosixKeyboard::PauseUnlessKey(int milliseconds) {
  const auto deadline = Now() + KeyDecoder::Time(std::max(milliseconds, 0));
  for (;;) {
    if (Decoded()) return;  // the key stays to be read
    const auto now = Now();
    if (now >= deadline) return;
    auto span = deadline - now;
    if (const auto decided = decoder_.Deadline()) {
      span = std::min(span, *decided - now + KeyDecoder::Time(1));
    }
    const int wait_ms = static_cast<int>(std::max<std::int64_t>(span.count(), 0));
    if (ended_) {
      // Nothing more can come; the pause lasts its time all the same.
      poll(nullptr, 0, wait_ms);
    } else {
      ReadInput(wait_ms);
    }
  }
}

}  // namespace orb::platform
