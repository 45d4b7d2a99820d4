// The program's entry: finds the program directory and the configuration file and chooses
// between the setup form and the nodelist run.
#pragma once

#include "dos/exit_status.h"
#include "dos/outcome.h"
#include "dos/probes.h"
#include "host/host.h"
#include "program/start_values.h"
#include "text/console.h"

namespace orb::start {

enum class StartChoice { SetupForm, NodelistRun, UnreadableConfig };

// The command tail, the program directory and the default configuration path.
program::StartValues ReadStartValues(host::ProcessInfo& process);

// Clears the screen and chooses; only the default configuration file decides. One that is there
// but cannot be opened for reading is neither edited nor run with, whatever the command tail
// asks; `unreadable` then says why.
StartChoice ProgramStart(text::Console& console, host::FileServices& files,
                         const program::StartValues& start, dos::UnopenedFile& unreadable);

// The exit status of each way the program ends: the one table of them.
dos::ExitStatus ExitStatusFor(dos::Outcome outcome);

// The whole program on a host: start, dispatch, and every end. Gives the ExitStatus's code.
int RunProgram(host::Host& host);

}  // namespace orb::start
