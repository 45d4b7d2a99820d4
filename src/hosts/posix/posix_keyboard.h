// Keys from standard input: a terminal, in raw mode from the first key operation on, or a pipe or
// file whose bytes are the keys as typed. Both go through the one key decoder. A terminal is read
// only while the program is in its foreground process group: a wait in the background waits,
// without reading, until the program is brought to the foreground.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "host/host.h"
#include "hosts/posix/terminal_modes.h"
#include "text/key_decoder.h"

namespace orb::platform {

class PosixKeyboard final : public Keyboard {
 public:
  // `terminal` says whether `fd` is the terminal whose modes `modes` owns.
  PosixKeyboard(int fd, bool terminal, TerminalModes& modes,
                KeyDecoder::Time esc_timeout = KeyDecoder::kDefaultEscTimeout);

  std::optional<Key> WaitKey() override;
  std::optional<Key> PollKey() override;
  void FlushTypeAhead() override;
  void PauseUnlessKey(int milliseconds) override;
  void AwaitInputUnread() override;
  std::uint8_t& ShiftFlags() override { return shift_flags_; }

  // Called during a wait or pause when the terminal lost what it showed: it was resized, the
  // program was continued after a stop, or it came back to the foreground.
  void OnScreenLost(std::function<void()> redraw) { redraw_ = std::move(redraw); }

 private:
  std::optional<Key> TakeKey(bool wait);
  std::optional<Key> Decoded();
  // Raw keys for every key operation; true when the input may be read now.
  bool KeyMode();
  // Waits up to `timeout_ms` (-1: without end) for input, or for that time alone when `watch` is
  // false; a lost screen is drawn again and ends the wait early. 1 when input is there, 0 when
  // not (yet), -1 when the input cannot be watched.
  int WaitInput(int timeout_ms, bool watch);
  // Waits up to `timeout_ms` for input and feeds what came to the decoder. False when nothing
  // came.
  bool ReadInput(int timeout_ms);

  int fd_;
  bool terminal_;
  TerminalModes& modes_;
  KeyDecoder decoder_;
  std::optional<Key> ready_;  // decoded, not yet taken
  bool ended_ = false;
  bool background_ = false;  // the last key operation found the program in the background
  std::uint8_t shift_flags_ = 0;
  std::function<void()> redraw_;
};

}  // namespace orb::platform
