// Keys from standard input: console key events, in raw mode from the first key operation on, or
// the bytes of a file or pipe, which are the keys as typed and go through the key decoder as on
// the POSIX host.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "host/host.h"
#include "hosts/win32/console_modes.h"
#include "hosts/win32/windows_api.h"
#include "text/key_decoder.h"

namespace orb::platform {

class Win32Keyboard final : public Keyboard {
 public:
  // `console` says whether `input` is the console whose modes `modes` owns.
  Win32Keyboard(HANDLE input, bool console, ConsoleModes& modes,
                KeyDecoder::Time esc_timeout = KeyDecoder::kDefaultEscTimeout);

  std::optional<Key> WaitKey() override;
  std::optional<Key> PollKey() override;
  void FlushTypeAhead() override;
  void PauseUnlessKey(int milliseconds) override;
  void AwaitInputUnread() override;
  std::uint8_t& ShiftFlags() override { return shift_flags_; }

  // Called during a wait or pause when the console window changed its size.
  void OnScreenLost(std::function<void()> redraw) { redraw_ = std::move(redraw); }

 private:
  std::optional<Key> TakeKey(bool wait);
  std::optional<Key> Decoded();
  // Waits up to `timeout_ms` (-1: without end) for input and takes what came: console events
  // into keys, or bytes into the decoder. False when nothing came.
  bool ReadInput(int timeout_ms);
  bool ReadConsoleEvents(int timeout_ms);
  bool ReadBytes(int timeout_ms);
  // Whether a key press waits at the head of the console's input, which it leaves there; what
  // comes before it and is no key press is taken away.
  bool KeyDownWaiting();

  HANDLE input_;
  bool console_;
  bool pipe_ = false;
  ConsoleModes& modes_;
  KeyDecoder decoder_;
  std::deque<Key> console_keys_;  // from console events, not yet decoded
  std::optional<Key> ready_;      // decoded, not yet taken
  bool ended_ = false;
  std::uint8_t shift_flags_ = 0;
  std::function<void()> redraw_;
};

}  // namespace orb::platform
