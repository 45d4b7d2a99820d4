// The unattended nodelist run, from banner to end.
#pragma once

#include <string>

#include "dos/outcome.h"
#include "program/program_devices.h"
#include "program/start_values.h"

namespace orb::run {

// How a run ended, and for SetupWanted the configuration file the form is to make afresh.
struct RunEnd {
  dos::Outcome outcome;
  std::string setup_path;
};

// Uses every device; reads the configuration file in effect (-Config: may choose another) into
// settings of its own, which it never writes back. Only the fatal stop and a key that can never
// come end it by ProgramEnd.
RunEnd RunSequence(program::ProgramDevices& devices, const program::StartValues& start);

}  // namespace orb::run
