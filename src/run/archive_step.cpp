#include "run/archive_step.h"

#include <span>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "dos/dos_names.h"
#include "dos/failures.h"
#include "dos/probes.h"
#include "run/old_file_cleanup.h"
#include "screen/banner.h"
#include "screen/colours.h"

namespace orb {

namespace {

// An archiver killed half way may leave an empty file under the archive's name (zip makes one
// before it starts), so only a file with something in it counts as made. Asked of the host
// directly: a file that cannot be read is no archive, and no failure of the run.
bool ArchiveMade(platform::FileServices& files, std::string_view archive_full_name) {
  const platform::DosResult<platform::FileHandle> opened = files.OpenRead(archive_full_name);
  if (!opened.ok()) return false;
  char byte = 0;
  const platform::DosResult<std::size_t> read = files.Read(opened.value, std::span(&byte, 1));
  files.Close(opened.value);
  return read.ok() && read.value == 1;
}

}  // namespace

bool IsAlreadyCompressed(platform::FileServices& files, platform::Console& console,
                         std::string_view archive_full_name) {
  if (!FileExists(files, archive_full_name)) return false;
  console.Print("\xFE " + std::string(archive_full_name) + " Already Compressed!");
  return true;
}

std::string HandoffBatch(std::string_view nodelist_file_name, std::string_view archive_file_name) {
  std::string batch = "@Echo Off\r\n";
  batch += "Echo ORB Version 1.05e";
  batch += HANDOFF_NOTICE;
  batch += "\r\n";
  batch += "ORBMaint.BAT  ";
  batch += nodelist_file_name;
  batch += " ";
  batch += archive_file_name;
  batch += "\r\n";
  return batch;
}

void WriteHandoffBatch(DosFiles& files, std::string_view nodelist_file_name,
                       std::string_view archive_file_name) {
  files.ReplaceFile(HANDOFF_BATCH_NAME, HandoffBatch(nodelist_file_name, archive_file_name));
}

ArchiveOutcome ArchiveNodelist(TrapDispatcher& traps, platform::Console& console, DosFiles& files,
                               ActivityLog& log, platform::CommandRunner& runner, Config& settings,
                               RunState& run) {
  traps.Arm(Trap::UnrecoverableError);
  Config& config = settings;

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
    ZapNL(files, log, config.NodelistPath, config.NodelistName, run.day_text, drop_batch);
  }
  if (!IsAllBlank(config.ArchiverOptions)) config.ArchiverOptions += " ";

  const std::string type = platform::UpperCase(config.ArchiverType);
  if (type != "ZIP" && type != "ARC") {
    console.Beep();
    console.Print("");
    console.Color(colour::WHITE, 0);
    console.Print("\xFE Invalid Compression Type!!");
    log.LogLine(" Invalid Compression Type!");
    return ArchiveOutcome::InvalidType;
  }
  const bool zip = type == "ZIP";
  const std::string extension = (zip ? "Z" : "A") + run.day_text.substr(run.day_text.size() - 2);
  if (!zip && IsAllBlank(config.ArchiverOptions)) {
    config.ArchiverOptions = ARC_DEFAULT_OPTIONS;
  }
  const std::string archive_file_name = config.NodelistName + "." + extension;

  run.already_compressed =
      IsAlreadyCompressed(files.host(), console, config.DestinationPath + archive_file_name);
  if (run.already_compressed) return ArchiveOutcome::AlreadyCompressed;

  std::vector<std::string> old_archives;
  if (run.zap_old_requested) {
    old_archives = ZapOld(traps, files, log, config.DestinationPath + config.NodelistName,
                          zip ? ArchiverKind::Zip : ArchiverKind::Arc, archive_file_name);
  }

  const std::string archiver = zip ? "PKZIP" : "PKPAK";
  const std::string command = archiver + " " + config.ArchiverOptions + config.DestinationPath +
                              archive_file_name + " " + config.NodelistPath +
                              run.nodelist_file_name;
  console.Color(colour::YELLOW, 0);
  console.Print("Compressing: " + run.nodelist_file_name);
  console.Print((zip ? "   Zip Name: " : "   ARC Name: ") + archive_file_name);
  console.Print("    Running: " + archiver);
  console.Print(command);
  log.LogLine(" Running: " + archiver);
  log.LogLine(" " + command);

  if (command.size() > COMMAND_LINE_MAX) {
    traps.Raise(ILLEGAL_FUNCTION_CALL);
    return ArchiveOutcome::NoArchive;
  }
  drop_batch();
  console.Flush();
  // What the run has shown so far, and the archiver's lines as they come, are out before it
  // ends: a run killed while its archiver hangs leaves them.
  console.RowsAboveDone();
  const platform::DosError error = runner.Run(command, [&console](std::string_view output) {
    console.WriteTty(output);
    console.RowsAboveDone();
  });
  if (error != platform::kOk) traps.Raise(error);

  // Whatever the archiver says, only an archive on the disk counts; without one the old
  // archives stay and no batch names a file that is not there.
  if (!ArchiveMade(files.host(), config.DestinationPath + archive_file_name)) {
    console.Beep();
    console.Print(std::string("\xFE ").append(NO_ARCHIVE_MESSAGE));
    log.LogLine(std::string(" ").append(NO_ARCHIVE_MESSAGE));
    return ArchiveOutcome::NoArchive;
  }
  RemoveOldArchives(files, old_archives);

  log.LogLine(" Creating: ZUZirod.UDO");
  WriteHandoffBatch(files, run.nodelist_file_name, archive_file_name);
  return ArchiveOutcome::Archived;
}

}  // namespace orb
