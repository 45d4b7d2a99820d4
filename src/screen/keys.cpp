#include "screen/keys.h"

#include "dos/traps.h"

namespace orb {

platform::Key WaitKeyOrEnd(platform::Console& console, platform::Keyboard& keyboard) {
  console.Flush();
  const auto key = keyboard.WaitKey();
  if (!key) throw ProgramEnd{Outcome::NoAnswer};
  return *key;
}

}  // namespace orb
