#include "run/archive_step.h"

#include <string>
#include <vector>

#include "config/config_file.h"
#include "dos/dos_names.h"
#include "dos/failures.h"
#include "dos/probes.h"
#include "run/archive_readback.h"
#include "run/old_file_cleanup.h"
#include "screen/banner.h"
#include "screen/colours.h"

namespace orb::run {

bool IsAlreadyCompressed(host::FileServices& files, text::Console& console, ArchiverKind kind,
                         std::string_view archive_full_name, std::string_view nodelist_full_name,
                         std::string_view nodelist_file_name) {
  if (!HoldsNodelist(files, kind, archive_full_name, nodelist_full_name, nodelist_file_name)) {
    return false;
  }
  console.Print("\xFE " + std::string(archive_full_name) + " Already Compressed!");
  return true;
}

std::string HandoffBatch(std::string_view nodelist_file_name, std::string_view archive_file_name) {
  std::string batch = "@Echo Off\r\n";
  batch += "Echo ORB Version 1.05e";
  batch += screen::HANDOFF_NOTICE;
  batch += "\r\n";
  batch += "ORBMaint.BAT  ";
  batch += nodelist_file_name;
  batch += " ";
  batch += archive_file_name;
  batch += "\r\n";
  return batch;
}

namespace {

// The archive a run is to make or finds made, and the nodelist it is to hold.
struct ArchiveTarget {
  ArchiverKind kind;
  std::string full_name;
  std::string nodelist_full_name;
};

// The archive has read back whole, so its hand-off is given now: the archive is made durable
// first (no archiver is trusted to have synced it), so that a power cut never leaves the old
// archives gone or the batch given without its bytes on the disk; then the old archives go, and
// the pending batch becomes ZUZIROD.UDO. A pending batch that is gone (an overlapping run of the
// same archive has taken it) is written again, whole.
void HandOn(dos::DosFiles& files, log::ActivityLog& log, std::string_view archive,
            const std::vector<std::string>& old_archives, const std::string& batch) {
  if (!files.MakeDurable(archive)) return;
  RemoveOldArchives(files, old_archives);
  log.LogLine(" Creating: ZUZirod.UDO");
  host::FileServices& host = files.host();
  const host::DosError error = host.Rename(HANDOFF_PENDING_NAME, HANDOFF_BATCH_NAME);
  if (error == dos::FILE_NOT_FOUND && !dos::FileExists(host, HANDOFF_PENDING_NAME)) {
    files.ReplaceFile(HANDOFF_BATCH_NAME, batch);
  } else if (error != host::kOk) {
    // Never the "File not found" that the trap passes over: the hand-off did not happen.
    files.traps().Raise(error == dos::FILE_NOT_FOUND ? dos::PATH_FILE_ACCESS_ERROR : error);
  }
}

}  // namespace

ArchiveOutcome ArchiveNodelist(dos::TrapDispatcher& traps, text::Console& console,
                               dos::DosFiles& files, log::ActivityLog& log,
                               host::CommandRunner& runner, const config::Config& config,
                               RunState& run) {
  traps.Arm(dos::Trap::UnrecoverableError);

  // The last run's batch goes before this run removes a file it may name, so that no batch ever
  // names a file that is gone: before a nodelist is zapped, and before the archiver runs (old
  // archives go after it). A run that removes nothing leaves it as it was.
  bool batch_dropped = false;
  const auto drop_batch = [&] {
    if (batch_dropped) return;
    batch_dropped = true;
    files.Delete(HANDOFF_BATCH_NAME);
  };
  if (run.zap_nl_requested) {
    ZapNL(files, log, config.nodelist_path, config.nodelist_name, run.day_text, run.clock_year,
          drop_batch);
  }
  // The options as the command line takes them, followed by a blank; the run's settings stay.
  std::string options = config.archiver_options;
  if (!config::IsAllBlank(options)) options += " ";

  const std::string type = dos::UpperCase(config.archiver_type);
  if (type != "ZIP" && type != "ARC") {
    console.Beep();
    console.Print("");
    console.Color(screen::colour::WHITE, 0);
    console.Print("\xFE Invalid Compression Type!!");
    log.LogLine(" Invalid Compression Type!");
    return ArchiveOutcome::InvalidType;
  }
  const bool zip = type == "ZIP";
  const ArchiverKind kind = zip ? ArchiverKind::Zip : ArchiverKind::Arc;
  const std::string extension = (zip ? "Z" : "A") + run.day_text.substr(run.day_text.size() - 2);
  if (!zip && config::IsAllBlank(options)) options = ARC_DEFAULT_OPTIONS;
  const std::string archive_file_name = config.nodelist_name + "." + extension;

  const ArchiveTarget target{kind, config.destination_path + archive_file_name,
                             config.nodelist_path + run.nodelist_file_name};
  const std::string batch = HandoffBatch(run.nodelist_file_name, archive_file_name);
  const auto zap_old = [&] {
    if (!run.zap_old_requested) return std::vector<std::string>{};
    return ZapOld(traps, files, log, config.destination_path + config.nodelist_name, kind,
                  archive_file_name);
  };

  // What killed saves left in the folders this run writes goes with the run's first write there
  // (a save clears its own folder anyway).
  const auto clear_stale = [&] {
    files.host().RemoveStaleTemporaries(config.destination_path);
    files.host().RemoveStaleTemporaries(dos::DirectoryPart(HANDOFF_BATCH_NAME));
  };

  run.already_compressed = IsAlreadyCompressed(files.host(), console, kind, target.full_name,
                                               target.nodelist_full_name, run.nodelist_file_name);
  if (run.already_compressed) {
    // A run killed or failed between making this archive and handing it on left its batch
    // pending; it is given now, once.
    if (ReadWholeFile(files.host(), HANDOFF_PENDING_NAME) == batch) {
      const std::vector<std::string> old_archives = zap_old();
      clear_stale();
      drop_batch();
      HandOn(files, log, target.full_name, old_archives, batch);
    }
    return ArchiveOutcome::AlreadyCompressed;
  }

  const std::vector<std::string> old_archives = zap_old();

  const std::string archiver = zip ? "PKZIP" : "PKPAK";
  const std::string command = archiver + " " + options + config.destination_path +
                              archive_file_name + " " + config.nodelist_path +
                              run.nodelist_file_name;
  console.Color(screen::colour::YELLOW, 0);
  console.Print("Compressing: " + run.nodelist_file_name);
  console.Print((zip ? "   Zip Name: " : "   ARC Name: ") + archive_file_name);
  console.Print("    Running: " + archiver);
  console.Print(command);
  log.LogLine(" Running: " + archiver);
  log.LogLine(" " + command);

  if (command.size() > COMMAND_LINE_MAX) {
    traps.Raise(dos::ILLEGAL_FUNCTION_CALL);
    return ArchiveOutcome::NoArchive;
  }
  // The batch waits under its pending name from before the archiver runs, so that a run that
  // dies after the archive is made leaves its hand-off for the next one; one that cannot be
  // written stops the run before anything is made or removed.
  clear_stale();
  files.ReplaceFile(HANDOFF_PENDING_NAME, batch);
  drop_batch();
  // An empty file under the archive's name is what a killed archiver leaves (zip makes it before
  // it starts); it holds nothing, and zip refuses to add to it, so it goes. Any other file that
  // did not read back whole is left to the archiver and, should it fail, to the operator.
  if (ReadWholeFile(files.host(), target.full_name) == "") files.host().Delete(target.full_name);
  console.Flush();
  // What the run has shown so far, and the archiver's lines as they come, are out before it
  // ends: a run killed while its archiver hangs leaves them.
  console.RowsAboveDone();
  const host::DosError error = runner.Run(command, [&console](std::string_view output) {
    console.WriteTty(output);
    console.RowsAboveDone();
  });
  if (error != host::kOk) traps.Raise(error);

  // Whatever the archiver says, only an archive that reads back whole with this very nodelist
  // in it counts; without one the old archives stay and no batch names it. A partial archive is
  // left for the operator to look at, and the pending batch with it, for a later run to give
  // should the archive read back whole then (a read that failed once); without any archive it
  // goes.
  if (!HoldsNodelist(files.host(), kind, target.full_name, target.nodelist_full_name,
                     run.nodelist_file_name)) {
    if (!dos::FileExists(files.host(), target.full_name)) files.host().Delete(HANDOFF_PENDING_NAME);
    console.Beep();
    console.Print(std::string("\xFE ").append(NO_ARCHIVE_MESSAGE));
    log.LogLine(std::string(" ").append(NO_ARCHIVE_MESSAGE));
    return ArchiveOutcome::NoArchive;
  }
  HandOn(files, log, target.full_name, old_archives, batch);
  return ArchiveOutcome::Archived;
}

}  // namespace orb::run
