// The part of a host's keyboard that every host has alike: keys decoded from bytes as typed (a
// terminal's, a pipe's or a file's) or taken whole from the host's key events, the Insert toggle,
// and the waits for a key. A host feeds it what its input gives and says how to wait.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "host/host.h"
#include "text/key_decoder.h"

namespace orb::hosts {

class DecodingKeyboard : public host::Keyboard {
 public:
  std::optional<host::Key> WaitKey() final { return TakeKey(true); }
  std::optional<host::Key> PollKey() final { return TakeKey(false); }
  void PauseUnlessKey(int milliseconds) final;
  std::uint8_t& ShiftFlags() final { return shift_flags_; }

  // Called during a wait or pause when the output lost what it showed (the host says when).
  void OnScreenLost(std::function<void()> redraw) { redraw_ = std::move(redraw); }

 protected:
  explicit DecodingKeyboard(text::KeyDecoder::Time esc_timeout) : decoder_(esc_timeout) {}

  // Raw keys for every key operation; true when the input may be read now.
  virtual bool KeyMode() = 0;
  // Waits up to `timeout_ms` (-1: without end) for input and feeds what came (Feed, Push,
  // EndOfInput). False when nothing came.
  virtual bool ReadInput(int timeout_ms) = 0;
  // Lets `milliseconds` pass without reading: nothing can come, or nothing may be read.
  virtual void Idle(int milliseconds) = 0;

  // A wait on an input that may not be read now (a terminal while the program is in the
  // background) looks again this often whether it may; a continue after a stop ends it at once.
  static constexpr int kUnreadableRecheckMs = 200;

  static text::KeyDecoder::Time Now();
  // Bytes as typed, for the decoder.
  void Feed(std::string_view bytes) { decoder_.Feed(bytes, Now()); }
  // A key the host took whole from an event of its own.
  void Push(const host::Key& key) { events_.push_back(key); }
  // No key will ever come.
  void EndOfInput();
  bool ended() const { return ended_; }
  // The next key, decoded and left to be taken; nothing while none is complete.
  std::optional<host::Key> Decoded();
  // Drops the keys typed ahead and not yet taken.
  void DropTypeAhead();
  // The output lost what it showed: it is drawn again.
  void ScreenLost() const {
    if (redraw_) redraw_();
  }

 private:
  std::optional<host::Key> TakeKey(bool wait);

  text::KeyDecoder decoder_;
  std::deque<host::Key> events_;    // taken whole, not yet decoded
  std::optional<host::Key> ready_;  // decoded, not yet taken
  bool ended_ = false;
  std::uint8_t shift_flags_ = 0;
  std::function<void()> redraw_;
};

}  // namespace orb::hosts
