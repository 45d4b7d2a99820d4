// Removing the older nodelists and the older archives of a run.
#pragma once

#include <string>
#include <string_view>

#include "start/program_context.h"

namespace orb {

enum class ArchiverKind { Zip, Arc };

// Deletes NAME.nnn for every day below the found one, down to day 1.
void ZapNL(ProgramContext& context, std::string_view path, std::string_view name,
           std::string_view day_text);

// Deletes every archive of the name and kind: the pattern base followed by ".Z*" or ".A*".
void ZapOld(ProgramContext& context, std::string pattern_base, ArchiverKind kind);

}  // namespace orb
