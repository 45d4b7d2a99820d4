// The usage screen, the option help pages and the planned-features page. After each the run
// ends (Outcome::HelpShown).
#pragma once

#include <string_view>

#include "dos/traps.h"
#include "host/host.h"
#include "text/console.h"

namespace orb {

// The options list, placed row by row; rows 1-3, 5, 7 and 16 stay as they were.
void WriteUsageList(platform::Console& console);

void ShowUsage(platform::Console& console);
// The page of the first option word the command tail names.
void ShowOptionHelp(platform::Console& console, std::string_view command_tail);
// Waits for a key, which it leaves unread for the next program, before it ends.
void ShowPlannedFeatures(platform::Console& console, platform::Keyboard& keyboard);

}  // namespace orb
