// The full-screen form that creates and edits the configuration file.
#pragma once

#include "start/program_context.h"

namespace orb {

void SetupForm(ProgramContext& context);

}  // namespace orb
