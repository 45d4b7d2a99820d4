// The full-screen form that creates and edits the configuration file.
#pragma once

#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "dos/traps.h"
#include "host/host.h"
#include "text/console.h"

namespace orb::config {

// Shows the five settings of the file at `config_path` (blank when there is none), edits them
// field by field, saves them there with Esc and shows the options list (SetupSaved). It uses the
// host's keyboard, screen, timer, terminal size and file probes. A file the configuration
// recovery gives up on ends it with the recovery's outcome.
dos::Outcome SetupForm(host::Host& host, text::Console& console, dos::TrapDispatcher& traps,
                       dos::DosFiles& files, std::string_view config_path);

// A directory field, upper-cased and ending in "\" within its 40 characters. False when the
// value fills all 40 and leaves no room for the "\".
bool NormalizeDirField(std::string& field);

}  // namespace orb::config
