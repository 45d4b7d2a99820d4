// Removing the older nodelists and the older archives of a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "dos/traps.h"
#include "log/activity_log.h"

namespace orb::run {

enum class ArchiverKind { Zip, Arc };

// Deletes NAME.nnn for every day below the found one, down to day 1, but a list of an earlier
// year than `clock_year` (run/list_year.h), which stays as the lists above the found day do, and
// the lists in `spared` (file names, as a batch still to be handed on names them: its hand-off
// needs them); then makes the removals durable. Each name is looked for without a failure; the
// deletion, the log line and the sync may fail.
void ZapNL(dos::DosFiles& files, log::ActivityLog& log, std::string_view path,
           std::string_view name, std::string_view day_text, int clock_year,
           const std::vector<std::string>& spared = {});

// Picks every archive of the name and kind (the pattern base followed by ".Z*" or ".A*") for
// removal, but the new archive `archive_file_name`, which an overlapping run may be making just
// now. They go with RemoveOldArchives once the new archive exists, so a run whose archiver
// makes nothing keeps them. A read-only one fails now, as its deletion would, with 75.
std::vector<std::string> ZapOld(dos::TrapDispatcher& traps, dos::DosFiles& files,
                                log::ActivityLog& log, std::string pattern_base, ArchiverKind kind,
                                std::string_view archive_file_name);

// Deletes the archives that ZapOld picked.
void RemoveOldArchives(dos::DosFiles& files, const std::vector<std::string>& archives);

}  // namespace orb::run
