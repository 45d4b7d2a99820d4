// The search for the newest nodelist of the current year, one day back at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.h"
#include "dos/traps.h"
#include "host/host.h"
#include "run/run_state.h"
#include "text/console.h"

namespace orb::run {

// The day number in three digits with leading zeros.
std::string DayText(std::int32_t day_number);

// Said on the screen (after "\xFE " and the nodelist's name) and in the log (after a blank and
// the name) for a nodelist that is there but cannot be opened.
inline constexpr std::string_view UNREADABLE_NODELIST_MESSAGE =
    " Exists But Cannot Be Read! Nothing Archived Or Removed.";

// Tries today's day number by the battery clock, then each earlier day down to 1, rewriting one
// screen line. Asks the host's files, which never fail; a clock that fails ends the program. A
// list that dates itself to an earlier year (run/list_year.h) is passed over as if it were not
// there; only a list that is there is read, its first line once. A list that is there but
// cannot be opened (held by a program still writing it, or not readable) ends the search: it is
// reported, and false returned with `nodelist_unreadable` set, so that no older list is taken
// for the newest.
bool LocateNodelist(text::Console& console, host::Clock& clock, dos::TrapDispatcher& traps,
                    host::FileServices& files, const config::Config& config, RunState& run);

}  // namespace orb::run
