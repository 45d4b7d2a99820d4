// The usage screen, the option help pages and the planned-features page. After each the run
// ends (Outcome::HelpShown).
#pragma once

#include <string_view>

#include "dos/traps.h"
#include "host/host.h"
#include "text/console.h"

namespace orb::program {

// The options list, placed row by row; rows 1-3, 5, 7 and 16 stay as they were.
void WriteUsageList(text::Console& console);

void ShowUsage(text::Console& console);
// The page of the first option word the command tail names.
void ShowOptionHelp(text::Console& console, std::string_view command_tail);
// Waits for a key, which it leaves unread for the next program, before it ends.
void ShowPlannedFeatures(text::Console& console, host::Keyboard& keyboard);

}  // namespace orb::program
