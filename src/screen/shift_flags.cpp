/*
 * Reads and replaces the toggle bits of the keyboard flag byte in place, through the reference
 * that ShiftFlags returns.
 */
#include "screen/shift_flags.h"

#include <cstdint>

namespace orb::screen {

namespace {
constexpr std::uint8_t kInsert = 0x80;
constexpr std::uint8_t kCaps = 0x40;
constexpr std::uint8_t kNum = 0x20;
constexpr std::uint8_t kScroll = 0x10;
constexpr std::uint8_t kKeysHeld = 0x0F;
}  // namespace

ShiftToggles ReadShiftFlags(host::Keyboard& keyboard) {
  const std::uint8_t flags = keyboard.ShiftFlags();
  return {(flags & kInsert) != 0, (flags & kCaps) != 0, (flags & kNum) != 0,
          (flags & kScroll) != 0};
}

// To change one toggle, read all four first and pass the others back.
void WriteShiftFlags(host::Keyboard& keyboard, bool insert, bool caps, bool num, bool scroll) {
  std::uint8_t& flags = keyboard.ShiftFlags();
  // Flags of A3 hex with only caps asked for become 43 hex.
  flags = static_cast<std::uint8_t>((flags & kKeysHeld) | (insert ? kInsert : 0) |
                                    (caps ? kCaps : 0) | (num ? kNum : 0) | (scroll ? kScroll : 0));
}

}  // namespace orb::screen
