// Bytes from a terminal or a key script in, DOS keys out. Escape sequences of xterm-compatible
// terminals and of the Linux console, and Esc followed at once by a typed key (what a terminal
// sends for a key held down with Alt), become code 0 and a BIOS scan code; typed UTF-8 becomes
// code page 437. Each byte carries its arrival time, so a lone Esc is told apart from the start
// of a sequence by the time that follows it, and tests never have to wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "host/host.h"

namespace orb::text {

// The keys that type no character: DOS reads them as code 0 and a BIOS scan code.
enum class ExtendedKey {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// An extended key as the BIOS of an enhanced keyboard gives it, held with `modifiers`: Ctrl wins
// over Alt, Alt over Shift, and Shift leaves the cursor keys as they are.
host::Key ExtendedKeyCode(ExtendedKey key, KeyModifiers modifiers);

// The keyboard BIOS flips the Insert toggle of its flag byte (bit 7) itself, the moment an
// unmodified Insert key comes in: so must every host that hands `key` on.
void ToggleInsertOnInsertKey(const host::Key& key, std::uint8_t& shift_flags);

// The Alt scan code of the key that types `byte`, unshifted or shifted (US layout): what the BIOS
// gives, with code 0, for that key held down with Alt. Nothing for a byte no such key types.
std::optional<std::uint8_t> AltScanCode(std::uint8_t byte);

class KeyDecoder {
 public:
  // Any clock that only moves forward; the decoder looks at differences alone.
  using Time = std::chrono::milliseconds;
  // Terminals send a whole sequence at once; a person does not type Esc and "[" that fast.
  static constexpr Time kDefaultEscTimeout{50};

  explicit KeyDecoder(Time esc_timeout = kDefaultEscTimeout) : esc_timeout_(esc_timeout) {}

  void Feed(std::string_view bytes, Time arrival);
  // No more bytes will come: what is still undecided is decided now.
  void EndOfInput() { ended_ = true; }

  // The next key that the bytes fed so far give by `now`; nothing while they are not complete.
  std::optional<host::Key> Next(Time now);

  // When undecided bytes will be decided by the clock alone; nothing when none are held.
  std::optional<Time> Deadline() const;

  bool holds_bytes() const { return !pending_.empty(); }
  // Drops every byte held, as typed-ahead keys are discarded.
  void Clear() { pending_.clear(); }

 private:
  struct TimedByte {
    std::uint8_t byte;
    Time arrival;
  };
  enum class Outcome { kKey, kDropped, kUndecided };
  struct Step {
    Outcome outcome;
    std::size_t length = 0;  // bytes used up
    host::Key key{};
  };

  Step DecodeEscape(Time now) const;
  Step DecodeSequence(std::size_t start, Time now) const;
  Step DecodeUtf8(Time now) const;
  // True when byte `index` is the last one held and, by `now` or the end of input, nothing more
  // can join it.
  bool GivenUp(std::size_t index, Time now) const;
  bool GapBefore(std::size_t index) const;

  Time esc_timeout_;
  std::deque<TimedByte> pending_;
  bool ended_ = false;
};

}  // namespace orb::text
