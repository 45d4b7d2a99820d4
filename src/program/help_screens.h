// The usage screen, the option help pages and the planned-features page. Each ends the program.
#pragma once

#include "program/program_context.h"

namespace orb {

// The options list, placed row by row; rows 1-3, 5, 7 and 16 stay as they were.
void WriteUsageList(platform::Console& console);

[[noreturn]] void ShowUsage(ProgramContext& context);
[[noreturn]] void ShowOptionHelp(ProgramContext& context);
[[noreturn]] void ShowPlannedFeatures(ProgramContext& context);

}  // namespace orb
