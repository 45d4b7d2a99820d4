// A configuration file that is there but cannot be read: no form could save over it and no
// recovery could delete it, so the program says so and why, and ends.
#pragma once

#include <string_view>

#include "dos/outcome.h"
#include "dos/probes.h"
#include "host/host.h"
#include "text/console.h"

namespace orb::program {

// Shows that the file cannot be read, with the system's words for why and its path, and writes
// the same on the diagnostic line; the settings are unusable.
dos::Outcome UnreadableConfig(text::Console& console, host::StandardStreams& streams,
                              std::string_view config_path, const dos::UnopenedFile& why);

}  // namespace orb::program
