// The fatal stop: the standard report and end for a failure that no trap takes.
#pragma once

#include <string>

#include "dos/traps.h"
#include "host/host.h"
#include "text/console.h"

namespace orb {

// CR LF, the failure's text with its location, CR LF.
std::string FatalStopReport(const Failure& failure);

// Writes the report as plain characters and, when neither standard input nor standard output is
// redirected, waits for a key. The caller then ends the program.
void FatalStop(platform::Console& console, platform::Keyboard& keyboard,
               platform::StandardStreams& streams, const Failure& failure);

}  // namespace orb
