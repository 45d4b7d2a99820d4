// The handlers of the configuration trap and of the unrecoverable-error trap.
#pragma once

#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "dos/traps.h"
#include "host/host.h"
#include "log/activity_log.h"
#include "text/console.h"

namespace orb::program {

// Arms the configuration trap for the file at `config_path`: from now on any failure goes to
// InvalidConfigRecovery for that file, and the steps end with its outcome
// (TrapDispatcher::EndWith).
void ArmConfigurationRecovery(dos::TrapDispatcher& traps, text::Console& console,
                              host::Keyboard& keyboard, dos::DosFiles& files,
                              std::string config_path);

// Any failure while the configuration is read and used: offers to delete the file, for the setup
// form to make it afresh (SetupWanted); declined, the settings are unusable.
dos::Outcome InvalidConfigRecovery(text::Console& console, host::Keyboard& keyboard,
                                   dos::DosFiles& files, std::string_view config_path);

// From the archive step on: "File not found" is passed over; any other failure is reported,
// logged and ends in the fatal stop.
void UnrecoverableError(text::Console& console, host::Keyboard& keyboard,
                        host::StandardStreams& streams, log::ActivityLog& log,
                        const dos::Failure& failure);

}  // namespace orb::program
