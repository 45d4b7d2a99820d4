#include "run/old_file_cleanup.h"

#include <cmath>
#include <cstdlib>

#include "dos/probes.h"
#include "run/nodelist_locator.h"

namespace orb {

void ZapNL(ProgramContext& context, std::string_view path, std::string_view name,
           std::string_view day_text) {
  int day = static_cast<int>(std::lround(std::strtod(std::string(day_text).c_str(), nullptr)));
  bool removed = false;
  while (--day > 0) {
    const std::string full_name = std::string(path) + std::string(name) + "." + DayText(day);
    if (!FileExists(context.host.files, full_name)) continue;
    removed = true;
    // The line comes before the deletion, so a failing delete is already logged.
    context.log.LogLine(" ZAPNL: Zapping " + full_name);
    context.files.Delete(full_name);
  }
  if (!removed) context.log.LogLine(" ZAPNL: Nothing To Do!");
}

void ZapOld(ProgramContext& context, std::string pattern_base, ArchiverKind kind) {
  pattern_base += kind == ArchiverKind::Zip ? ".Z*" : ".A*";
  context.log.LogLine(" ZAPOLD: Zapping " + pattern_base);
  // No match raises "File not found", which the armed trap passes over.
  context.files.Delete(pattern_base);
}

}  // namespace orb
