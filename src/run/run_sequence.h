// The unattended nodelist run, from banner to end.
#pragma once

#include "program/program_devices.h"
#include "program/start_values.h"

namespace orb {

// Uses every device; reads the configuration file in effect (-Config: may choose another) into
// settings of its own, which it never writes back.
void RunSequence(ProgramDevices& devices, const StartValues& start);

}  // namespace orb
