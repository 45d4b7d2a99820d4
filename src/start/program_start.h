// The program's entry: finds the program directory and the configuration file and chooses
// between the setup form and the nodelist run.
#pragma once

#include "program/program_context.h"

namespace orb {

enum class StartChoice { SetupForm, NodelistRun };

// Sets the program directory and the configuration path, then chooses.
StartChoice ProgramStart(ProgramContext& context);

// The whole program on a host: start, dispatch, and every end. Always gives exit status 0.
int RunProgram(platform::Host& host);

}  // namespace orb
