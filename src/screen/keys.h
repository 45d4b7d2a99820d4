// Waiting for a key. When standard input has ended, a key wait ends the program the way an
// operator walking away would: nothing more is done. Only the setup form and the questions about
// the settings wait for keys, so such an end leaves no usable settings (ExitStatus::Configuration).
#pragma once

#include "host/host.h"
#include "text/console.h"

namespace orb::screen {

// Shows the screen, then waits for a key; throws ProgramEnd when no key can come any more.
host::Key WaitKeyOrEnd(text::Console& console, host::Keyboard& keyboard);

}  // namespace orb::screen
