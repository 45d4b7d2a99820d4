// The full-screen form that creates and edits the configuration file.
#pragma once

#include <string>

#include "program/program_context.h"

namespace orb {

// Shows the five settings, edits them field by field, saves them with Esc, shows the options
// list and ends the program.
[[noreturn]] void SetupForm(ProgramContext& context);

// A directory field, upper-cased and ending in "\" within its 40 characters. False when the
// value fills all 40 and leaves no room for the "\".
bool NormalizeDirField(std::string& field);

}  // namespace orb
