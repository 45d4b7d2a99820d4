// The handlers of the configuration trap and of the unrecoverable-error trap.
#pragma once

#include "dos/traps.h"

namespace orb {

struct ProgramContext;

// Any failure while the configuration is read and used: offers to delete the file and start the
// setup form afresh (RestartSetup), or ends the program.
void InvalidConfigRecovery(ProgramContext& context, const Failure& failure);

// From the archive step on: "File not found" is passed over; any other failure is reported,
// logged and ends in the fatal stop.
void UnrecoverableError(ProgramContext& context, const Failure& failure);

}  // namespace orb
