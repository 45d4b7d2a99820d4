// A console key event as DOS would have read the key: the virtual-key code and the modifiers
// decide the extended keys, through the scan codes the key decoder has for them.
#pragma once

#include <cstdint>
#include <optional>

#include "host/host.h"

namespace orb::win32 {

// What a console key event says about the key pressed.
struct ConsoleKey {
  std::uint16_t virtual_key = 0;
  char16_t character = 0;           // what it types, 0 for none
  std::uint32_t control_state = 0;  // the console's modifier bits
};

// The DOS key for a key press; nothing for a key that gives none (Shift alone, a character that
// code page 437 lacks).
std::optional<host::Key> DosKeyOf(const ConsoleKey& key);

}  // namespace orb::win32
