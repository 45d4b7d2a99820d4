#include "run/archive_step.h"

#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "dos/dos_names.h"
#include "dos/failures.h"
#include "dos/probes.h"
#include "run/archive_readback.h"
#include "run/old_file_cleanup.h"
#include "screen/colours.h"
#include "text/last_line.h"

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

namespace {

// The archive a run is to make or finds made, and the nodelist it is to hold.
struct ArchiveTarget {
  ArchiverKind kind;
  std::string full_name;
  std::string nodelist_full_name;
};

// The lists that the batches still to be handed on name: ZUZIROD.UDO's, and that of a batch a
// runner claimed and did not mark done. Their hand-offs need them, so the cleanup spares them.
std::vector<std::string> ListsStillToHandOn(host::FileServices& files) {
  std::vector<std::string> lists;
  for (const std::string_view batch : {HANDOFF_BATCH_NAME, HANDOFF_CLAIM_NAME}) {
    const std::optional<std::string> bytes = ReadWholeFile(files, batch);
    if (!bytes) continue;
    std::string not_a_batch;
    if (const std::optional<HandedOnFiles> named = FilesNamedBy(*bytes, not_a_batch)) {
      lists.push_back(named->nodelist);
    }
  }
  return lists;
}

// Where an archive of today's name that does not hold this list waits while a new one is made
// in its place: its name with the extension's last two characters "~~", which the next -ZapOld
// picks, should this run be killed.
std::string SetAsideName(std::string_view archive_full_name) {
  return std::string(archive_full_name.substr(0, archive_full_name.size() - 2)) + "~~";
}

// The archive has read back whole, so its hand-off is given now. Each step is durable before
// the next, so that at every moment the batch on the disk names whole files on the disk: the
// archive and the list (no archiver is trusted to have synced either); then the last batch and a
// claimed batch left by a dead runner go, both superseded, before the old archives they may name
// do; last the pending batch becomes ZUZIROD.UDO. Until then it waits for the next run, which
// finds the archive made and completes the hand-off. A pending batch that is gone (an overlapping
// run of the same archive has taken it) is written again, whole.
void HandOn(dos::DosFiles& files, log::ActivityLog& log, const ArchiveTarget& target,
            const std::vector<std::string>& old_archives, const std::string& batch) {
  if (!files.MakeDurable(target.full_name)) return;
  if (!files.MakeDurable(target.nodelist_full_name)) return;
  host::FileServices& host = files.host();
  const std::string_view here = dos::DirectoryPart(HANDOFF_BATCH_NAME);
  bool superseded = false;
  for (const std::string_view last : {HANDOFF_BATCH_NAME, HANDOFF_CLAIM_NAME}) {
    if (!host.FindFirst(last, 0).ok()) continue;
    if (!files.Delete(last)) return;
    superseded = true;
  }
  if (superseded && !files.MakeFolderDurable(here)) return;
  RemoveOldArchives(files, old_archives);
  log.LogLine(" Creating: ZUZirod.UDO");
  const host::DosError error = host.Rename(HANDOFF_PENDING_NAME, HANDOFF_BATCH_NAME);
  if (error == dos::FILE_NOT_FOUND && !dos::FileExists(host, HANDOFF_PENDING_NAME)) {
    files.ReplaceFile(HANDOFF_BATCH_NAME, batch);
  } else if (error != host::kOk) {
    files.RaiseFailure(error, HANDOFF_BATCH_NAME);
    return;
  }
  files.MakeFolderDurable(here);
}

// "orb: no archive made; PKZIP's last line: zip I/O error: No space left on device": the line
// the screen cut at column 80, whole, or the program that was not found and where the runner
// looked for it, which the screen calls a bad command.
std::string NoArchiveLine(host::CommandRunner& runner, std::string_view archiver,
                          const text::LastLine& output) {
  const std::string said = output.Text();
  if (const std::optional<host::ProgramNotFound> missing = runner.LastProgramNotFound()) {
    return "orb: no archive made; " + missing->name + " was not found in " + missing->searched;
  }
  if (said.empty()) return "orb: no archive made; " + std::string(archiver) + " wrote nothing";
  return "orb: no archive made; " + std::string(archiver) + "'s last line: " + said;
}

}  // namespace

ArchiveOutcome ArchiveNodelist(dos::TrapDispatcher& traps, text::Console& console,
                               dos::DosFiles& files, log::ActivityLog& log,
                               host::CommandRunner& runner, host::StandardStreams& streams,
                               const config::Config& config, RunState& run) {
  traps.Arm(dos::Trap::UnrecoverableError);
  host::FileServices& host = files.host();

  // Nothing is removed or replaced while orbmaint-run hands a batch on: it holds the lock from
  // reading the batch until its mark is made.
  dos::DosFiles::Lock lock = files.TakeLock(HANDOFF_LOCK_NAME, 0);
  if (lock.busy) {
    console.Print("Waiting For The Hand-Off In Progress To End...");
    console.Flush();
    console.RowsAboveDone();
    lock = files.TakeLock(HANDOFF_LOCK_NAME, HANDOFF_WAIT_MILLISECONDS);
  }
  if (lock.busy) {
    console.Beep();
    console.Color(screen::colour::WHITE, 0);
    console.Print(std::string("\xFE ").append(HANDOFF_BUSY_MESSAGE));
    console.Color(screen::colour::YELLOW, 0);
    log.LogLine(std::string(" ").append(HANDOFF_BUSY_MESSAGE));
    return ArchiveOutcome::HandoffBusy;
  }
  if (lock.handle == host::kNoHandle) return ArchiveOutcome::NoArchive;
  const HeldLock held_lock(host, lock.handle);

  // A batch still to be handed on keeps its list until it is handed on or a new batch takes its
  // place; a hand-off whose list is gone could never complete.
  if (run.zap_nl_requested) {
    ZapNL(files, log, config.nodelist_path, config.nodelist_name, run.day_text, run.clock_year,
          ListsStillToHandOn(host));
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
    host.RemoveStaleTemporaries(config.destination_path);
    host.RemoveStaleTemporaries(dos::DirectoryPart(HANDOFF_BATCH_NAME));
  };

  run.already_compressed = IsAlreadyCompressed(host, console, kind, target.full_name,
                                               target.nodelist_full_name, run.nodelist_file_name);
  if (run.already_compressed) {
    // A run killed or failed between making this archive and handing it on left its batch
    // pending; it is given now, once.
    if (ReadWholeFile(host, HANDOFF_PENDING_NAME) == batch) {
      const std::vector<std::string> old_archives = zap_old();
      clear_stale();
      HandOn(files, log, target, old_archives, batch);
    }
    return ArchiveOutcome::AlreadyCompressed;
  }

  std::vector<std::string> old_archives = zap_old();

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
  // written stops the run before anything is made or removed. The last batch stays until this
  // one takes its place: a run that makes no archive leaves it to be handed on.
  clear_stale();
  files.ReplaceFile(HANDOFF_PENDING_NAME, batch);
  // An empty file under the archive's name is what a killed archiver leaves (zip makes it before
  // it starts); it holds nothing, and zip refuses to add to it, so it goes. Any other file there
  // does not hold this list alone: -ZapOld asks that old archives go, so it is set aside and the
  // new archive made afresh in its place, to go once the new one reads back whole; without
  // -ZapOld the archiver adds to it, as an update does.
  std::optional<std::string> set_aside;
  if (ReadWholeFile(host, target.full_name) == "") {
    host.Delete(target.full_name);
  } else if (run.zap_old_requested && dos::FileExists(host, target.full_name)) {
    set_aside = SetAsideName(target.full_name);
    if (const host::DosError error = host.Rename(target.full_name, *set_aside);
        error != host::kOk) {
      files.RaiseFailure(error, target.full_name);
      return ArchiveOutcome::NoArchive;
    }
    old_archives.push_back(*set_aside);
  }
  console.Flush();
  // What the run has shown so far, and the archiver's lines as they come, are out before it
  // ends: a run killed while its archiver hangs leaves them.
  console.RowsAboveDone();
  text::LastLine last_line;
  const host::DosError error = runner.Run(command, [&](std::string_view output) {
    console.WriteTty(output);
    console.RowsAboveDone();
    last_line.Add(output);
  });
  if (error != host::kOk) traps.Raise(error);

  // Whatever the archiver says, only an archive that reads back whole with this very nodelist
  // in it counts; without one the old archives stay and no batch names it. A partial archive is
  // left for the operator to look at, and the pending batch with it, for a later run to give
  // should the archive read back whole then (a read that failed once); without any archive it
  // goes. An archive set aside comes back in place of what the archiver left.
  if (!HoldsNodelist(host, kind, target.full_name, target.nodelist_full_name,
                     run.nodelist_file_name)) {
    if (set_aside) {
      if (const host::DosError back = host.Rename(*set_aside, target.full_name);
          back != host::kOk) {
        files.RaiseFailure(back, target.full_name);
      }
    }
    if (set_aside || !dos::FileExists(host, target.full_name)) host.Delete(HANDOFF_PENDING_NAME);
    // Before the screen's verdict, so that it stays the last line where both go to one file.
    streams.WriteDiagnostic(NoArchiveLine(runner, archiver, last_line));
    console.Beep();
    console.Print(std::string("\xFE ").append(NO_ARCHIVE_MESSAGE));
    log.LogLine(std::string(" ").append(NO_ARCHIVE_MESSAGE));
    return ArchiveOutcome::NoArchive;
  }
  HandOn(files, log, target, old_archives, batch);
  return ArchiveOutcome::Archived;
}

}  // namespace orb::run
