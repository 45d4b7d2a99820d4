// The search for the newest nodelist of the current year, one day back at a time.
#pragma once

#include <cstdint>
#include <string>

#include "config/config.h"
#include "dos/traps.h"
#include "host/host.h"
#include "run/run_state.h"
#include "text/console.h"

namespace orb {

// The day number in three digits with leading zeros.
std::string DayText(std::int32_t day_number);

// Tries today's day number by the battery clock, then each earlier day down to 1, rewriting one
// screen line. Asks the host's files, which never fail; a clock that fails ends the program.
bool LocateNodelist(platform::Console& console, platform::Clock& clock, TrapDispatcher& traps,
                    platform::FileServices& files, const Config& config, RunState& run);

}  // namespace orb
