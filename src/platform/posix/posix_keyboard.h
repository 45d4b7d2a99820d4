// Keys from standard input: a terminal read in raw mode while the program waits or polls, or a
// pipe or file whose bytes are the keys as typed. Both go through the one key decoder.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host.h"
#include "platform/key_decoder.h"
#include "platform/posix/terminal_modes.h"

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
  std::uint8_t& ShiftFlags() override { return shift_flags_; }

 private:
  std::optional<Key> TakeKey(bool wait);
  std::optional<Key> Decoded();
  // Waits up to `timeout_ms` (-1: without end) for input and feeds what came to the decoder.
  // False when nothing came.
  bool ReadInput(int timeout_ms);

  int fd_;
  bool terminal_;
  TerminalModes& modes_;
  KeyDecoder decoder_;
  std::optional<Key> ready_;  // decoded, not yet taken
  bool ended_ = false;
  std::uint8_t shift_flags_ = 0;
};

}  // namespace orb::platform
