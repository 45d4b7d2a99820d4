// The unattended nodelist run, from banner to end.
#pragma once

#include "dos/exit_status.h"
#include "program/program_devices.h"
#include "program/start_values.h"

namespace orb {

// Uses every device; reads the configuration file in effect (-Config: may choose another) into
// settings of its own, which it never writes back. The status of a run that ends by itself; the
// other ends throw ProgramEnd.
ExitStatus RunSequence(ProgramDevices& devices, const StartValues& start);

}  // namespace orb
