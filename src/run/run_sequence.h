// The unattended nodelist run, from banner to end.
#pragma once

#include "program/program_context.h"

namespace orb {

void RunSequence(ProgramContext& context);

}  // namespace orb
