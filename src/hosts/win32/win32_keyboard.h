// Keys from standard input: console key events, in raw mode from the first key operation on, or
// the bytes of a file or pipe, which are the keys as typed and go through the key decoder as on
// the POSIX host. The screen is lost when the console window changed its size.
#pragma once

#include "hosts/shared/decoding_keyboard.h"
#include "hosts/win32/console_modes.h"
#include "hosts/win32/windows_api.h"

namespace orb::win32 {

class Win32Keyboard final : public hosts::DecodingKeyboard {
 public:
  // `console` says whether `input` is the console whose modes `modes` owns.
  Win32Keyboard(HANDLE input, bool console, ConsoleModes& modes,
                text::KeyDecoder::Time esc_timeout = text::KeyDecoder::kDefaultEscTimeout);

  void FlushTypeAhead() override;
  void AwaitInputUnread() override;

 private:
  // Raw keys for a console; its input, a file's and a pipe's may always be read.
  bool KeyMode() override;
  // Console events into keys, or bytes into the decoder.
  bool ReadInput(int timeout_ms) override;
  void Idle(int milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }
  bool ReadConsoleEvents(int timeout_ms);
  bool ReadBytes(int timeout_ms);
  // Whether a key press waits at the head of the console's input, which it leaves there; what
  // comes before it and is no key press is taken away.
  bool KeyDownWaiting();

  HANDLE input_;
  bool console_;
  bool pipe_ = false;
  ConsoleModes& modes_;
};

}  // namespace orb::win32
