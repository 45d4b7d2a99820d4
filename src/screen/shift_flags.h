// The lock toggles of the keyboard BIOS flag byte.
#pragma once

#include "host/host.h"

namespace orb::screen {

struct ShiftToggles {
  bool insert = false;  // bit 7
  bool caps = false;    // bit 6
  bool num = false;     // bit 5
  bool scroll = false;  // bit 4

  bool operator==(const ShiftToggles&) const = default;
};

ShiftToggles ReadShiftFlags(host::Keyboard& keyboard);

// Sets the four toggles; the low four bits (shift, Ctrl, Alt held down) stay as they are.
void WriteShiftFlags(host::Keyboard& keyboard, bool insert, bool caps, bool num, bool scroll);

}  // namespace orb::screen
