// The search for the newest nodelist of the current year, one day back at a time.
#pragma once

#include <cstdint>
#include <string>

#include "config/config.h"
#include "program/program_context.h"
#include "run/run_state.h"

namespace orb {

// The day number in three digits with leading zeros.
std::string DayText(std::int32_t day_number);

// Tries today's day number, then each earlier day down to 1, rewriting one screen line.
bool LocateNodelist(ProgramContext& context, const Config& config, RunState& run);

}  // namespace orb
