// The program's entry: finds the program directory and the configuration file and chooses
// between the setup form and the nodelist run.
#pragma once

#include "dos/exit_status.h"
#include "dos/outcome.h"
#include "host/host.h"
#include "program/start_values.h"
#include "text/console.h"

namespace orb {

enum class StartChoice { SetupForm, NodelistRun };

// The command tail, the program directory and the default configuration path.
StartValues ReadStartValues(platform::ProcessInfo& process);

// Clears the screen and chooses; only the default configuration file decides.
StartChoice ProgramStart(platform::Console& console, platform::FileServices& files,
                         const StartValues& start);

// The exit status of each way the program ends: the one table of them.
ExitStatus ExitStatusFor(Outcome outcome);

// The whole program on a host: start, dispatch, and every end. Gives the ExitStatus's code.
int RunProgram(platform::Host& host);

}  // namespace orb
