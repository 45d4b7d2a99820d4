// The settings file the form or the run cannot use as it stands: one that is there but cannot be
// read, and one that could not be saved where it belongs. Each is said at once, with the
// system's words for why, rather than after a form whose save would fail.
#pragma once

#include <optional>
#include <string_view>

#include "dos/outcome.h"
#include "dos/probes.h"
#include "host/host.h"
#include "text/console.h"

namespace orb::program {

// Shows that the file cannot be read, with the system's words for why and its path, and writes
// the same on the diagnostic line; the settings are unusable. No form could save over it and no
// recovery could delete it.
dos::Outcome UnreadableConfig(text::Console& console, host::StandardStreams& streams,
                              std::string_view config_path, const dos::UnopenedFile& why);

// Nothing when a new file can be made in the folder of `config_path`; otherwise shows why and
// what to do, writes the same on the diagnostic line, and gives the outcome: settings unusable.
std::optional<dos::Outcome> RefuseFormThatCannotBeSaved(text::Console& console,
                                                        host::FileServices& files,
                                                        host::StandardStreams& streams,
                                                        std::string_view config_path);

}  // namespace orb::program
