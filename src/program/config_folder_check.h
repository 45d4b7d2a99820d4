// Before the setup form: a settings file that could not be saved where it belongs is said at
// once, with what to do, rather than after every field has been typed.
#pragma once

#include <optional>
#include <string_view>

#include "dos/outcome.h"
#include "host/host.h"
#include "text/console.h"

namespace orb::program {

// Nothing when a new file can be made in the folder of `config_path`; otherwise shows why and
// what to do, writes the same on the diagnostic line, and gives the outcome: settings unusable.
std::optional<dos::Outcome> RefuseFormThatCannotBeSaved(text::Console& console,
                                                        host::FileServices& files,
                                                        host::StandardStreams& streams,
                                                        std::string_view config_path);

}  // namespace orb::program
