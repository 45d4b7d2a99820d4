/*
 * Merges decoded bytes and whole key events into one stream of keys. Decoded parks a single key in
 * ready_ until TakeKey removes it, so PauseUnlessKey can end on a key without consuming it. Both
 * loops call KeyMode before they read, and ReadInput feeds the decoder or the queue from inside
 * the loop.
 */
#include "hosts/shared/decoding_keyboard.h"

#include <algorithm>
#include <chrono>

namespace orb::hosts {

text::KeyDecoder::Time DecodingKeyboard::Now() {
  return std::chrono::duration_cast<text::KeyDecoder::Time>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void DecodingKeyboard::EndOfInput() {
  ended_ = true;
  decoder_.EndOfInput();
}

std::optional<host::Key> DecodingKeyboard::Decoded() {
  if (!ready_) {
    if (!events_.empty()) {
      ready_ = events_.front();
      events_.pop_front();
    } else {
      ready_ = decoder_.Next(Now());
    }
    // Runs once for each key, as it becomes ready; further looks at the parked key do not toggle
    // again.
    if (ready_) text::ToggleInsertOnInsertKey(*ready_, shift_flags_);
  }
  return ready_;
}

void DecodingKeyboard::DropTypeAhead() {
  decoder_.Clear();
  events_.clear();
  ready_.reset();
}

std::optional<host::Key> DecodingKeyboard::TakeKey(bool wait) {
  const auto read = [this](int timeout_ms) { return !ended_ && ReadInput(timeout_ms); };
  for (;;) {
    if (const auto key = Decoded()) {
      ready_.reset();
      return key;
    }
    const bool readable = KeyMode();
    // What is already there may complete what the decoder holds.
    if (readable && read(0)) continue;
    if (ended_) {
      // A read that reported nothing may still have ended the input, so the decoder is asked once
      // more.
      const auto key = Decoded();
      ready_.reset();
      return key;
    }
    if (!wait) return std::nullopt;
    int timeout_ms = readable ? -1 : kUnreadableRecheckMs;
    if (const auto deadline = decoder_.Deadline()) {
      // One millisecond past the deadline, so that the decoder finds it passed: 30 ms left waits
      // 31, an overdue one waits 1.
      timeout_ms = static_cast<int>(std::max<std::int64_t>((*deadline - Now()).count(), 0) + 1);
    }
    if (readable) {
      read(timeout_ms);
    } else {
      Idle(timeout_ms);
    }
  }
}

void DecodingKeyboard::PauseUnlessKey(int milliseconds) {
  const auto deadline = Now() + text::KeyDecoder::Time(std::max(milliseconds, 0));
  for (;;) {
    if (Decoded()) return;  // the key stays to be read
    const bool readable = KeyMode();
    const auto now = Now();
    if (now >= deadline) return;
    auto span = deadline - now;
    if (const auto decided = decoder_.Deadline()) {
      span = std::min(span, *decided - now + text::KeyDecoder::Time(1));
    }
    const int wait_ms = static_cast<int>(std::max<std::int64_t>(span.count(), 0));
    if (ended_ || !readable) {
      // Nothing can come, or nothing may be read; the pause lasts its time all the same.
      Idle(wait_ms);
    } else {
      ReadInput(wait_ms);
    }
  }
}

}  // namespace orb::hosts
