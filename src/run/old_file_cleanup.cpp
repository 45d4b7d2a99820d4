/*
 * Clears away what a newer nodelist replaces. Older lists are deleted at once by ZapNL, day by
 * day, while older archives take two steps: ZapOld only picks them, and RemoveOldArchives later
 * deletes the names it returned. Both deletions end by making the folder durable, unless there was
 * nothing to delete.
 */
#include "run/old_file_cleanup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dos/dos_names.h"
#include "dos/failures.h"
#include "run/list_year.h"
#include "run/nodelist_locator.h"

namespace orb::run {

void ZapNL(dos::DosFiles& files, log::ActivityLog& log, std::string_view path,
           std::string_view name, std::string_view day_text, int clock_year,
           const std::vector<std::string>& spared) {
  // Read as a decimal, so "045" gives 45 and the loop starts at 44: the found list itself is never
  // touched. Text without a number gives 0, and the loop does not run.
  int day = static_cast<int>(std::lround(std::strtod(std::string(day_text).c_str(), nullptr)));
  bool removed = false;
  while (--day > 0) {
    const std::string file_name = std::string(name) + "." + DayText(day);
    const std::string full_name = std::string(path) + file_name;
    if (FindList(files.host(), full_name, day, clock_year) != ListFound::ThisYears) continue;
    if (std::any_of(spared.begin(), spared.end(), [&](const std::string& kept) {
          return dos::EqualsIgnoringCase(kept, file_name);
        })) {
      log.LogLine(" ZAPNL: Keeping " + full_name + " For Its Hand-Off");
      continue;
    }
    removed = true;
    // The line comes before the deletion, so a failing delete is already logged.
    log.LogLine(" ZAPNL: Zapping " + full_name);
    files.Delete(full_name);
  }
  // Also reached when the only lists found were spared ones.
  if (!removed) {
    log.LogLine(" ZAPNL: Nothing To Do!");
    return;
  }
  files.MakeFolderDurable(path);
}

std::vector<std::string> ZapOld(dos::TrapDispatcher& traps, dos::DosFiles& files,
                                log::ActivityLog& log, std::string pattern_base, ArchiverKind kind,
                                std::string_view archive_file_name) {
  // The letter after the dot keeps nodelists, whose extensions are digits, out of the pattern.
  pattern_base += kind == ArchiverKind::Zip ? ".Z*" : ".A*";
  log.LogLine(" ZAPOLD: Zapping " + pattern_base);
  const std::string directory(dos::DirectoryPart(pattern_base));
  std::vector<std::string> archives;
  for (const host::FoundFile& found : files.FindFiles(pattern_base)) {
    if (dos::EqualsIgnoringCase(found.name, archive_file_name)) continue;
    // The deletion would stop at the first file it may not delete.
    if ((found.attributes & host::attr::kReadOnly) != 0) {
      traps.Raise(dos::PATH_FILE_ACCESS_ERROR, dos::CodeLocation::Here(),
                  files.RefusalCause(dos::PATH_FILE_ACCESS_ERROR, directory + found.name));
      // Archives picked so far are dropped too, so RemoveOldArchives would have nothing to delete
      // after this failure.
      return {};
    }
    archives.push_back(directory + found.name);
  }
  return archives;
}

void RemoveOldArchives(dos::DosFiles& files, const std::vector<std::string>& archives) {
  // One gone meanwhile raises "File not found", which the armed trap passes over.
  for (const std::string& archive : archives) files.Delete(archive);
  // ZapOld puts the same folder before every name, so the first one's folder serves for all.
  if (!archives.empty()) files.MakeFolderDurable(dos::DirectoryPart(archives.front()));
}

}  // namespace orb::run
