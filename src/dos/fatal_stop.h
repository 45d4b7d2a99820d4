// The fatal stop: the standard report and end for a failure that no trap takes.
#pragma once

#include <string>

#include "dos/traps.h"
#include "host/host.h"
#include "text/console.h"

namespace orb::dos {

// CR LF, the failure's text with its location, CR LF.
std::string FatalStopReport(const Failure& failure);

// "orb: /srv/fido/ORB.LOG: Permission denied (failure 75)": what the operator's mail, output file
// or journal is told beside the screen.
std::string DiagnosticLine(const Failure& failure);

// Writes the report as plain characters, the diagnostic line to standard error and, when neither
// standard input nor standard output is redirected, waits for a key. The caller then ends the
// program.
void FatalStop(text::Console& console, host::Keyboard& keyboard, host::StandardStreams& streams,
               const Failure& failure);

}  // namespace orb::dos
