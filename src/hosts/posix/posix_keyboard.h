// Keys from standard input: a terminal, in raw mode from the first key operation on, or a pipe or
// file whose bytes are the keys as typed. Both go through the one key decoder. A terminal is read
// only while the program is in its foreground process group: a wait in the background waits,
// without reading, until the program is brought to the foreground. The screen is lost when the
// terminal was resized, the program was continued after a stop, or it came back to the
// foreground.
#pragma once

#include <cstdint>
#include <optional>

#include "hosts/posix/terminal_modes.h"
#include "hosts/shared/decoding_keyboard.h"

namespace orb::posix {

class PosixKeyboard final : public hosts::DecodingKeyboard {
 public:
  // `terminal` says whether `fd` is the terminal whose modes `modes` owns.
  PosixKeyboard(int fd, bool terminal, TerminalModes& modes,
                text::KeyDecoder::Time esc_timeout = text::KeyDecoder::kDefaultEscTimeout);

  void FlushTypeAhead() override;
  void AwaitInputUnread() override;

 private:
  bool KeyMode() override;
  // Waits up to `timeout_ms` (-1: without end) for input, or for that time alone when `watch` is
  // false; a lost screen is drawn again and ends the wait early. 1 when input is there, 0 when
  // not (yet), -1 when the input cannot be watched.
  int WaitInput(int timeout_ms, bool watch);
  bool ReadInput(int timeout_ms) override;
  void Idle(int milliseconds) override { WaitInput(milliseconds, false); }

  int fd_;
  bool terminal_;
  TerminalModes& modes_;
  bool background_ = false;  // the last key operation found the program in the background
};

}  // namespace orb::posix
