/*
 * Turns an ended input into a ProgramEnd, so callers always receive a real key.
 */
#include "screen/keys.h"

#include "dos/traps.h"

namespace orb::screen {

host::Key WaitKeyOrEnd(text::Console& console, host::Keyboard& keyboard) {
  console.Flush();
  const auto key = keyboard.WaitKey();
  if (!key) throw dos::ProgramEnd{dos::Outcome::NoAnswer};
  return *key;
}

}  // namespace orb::screen
