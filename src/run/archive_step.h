// Compressing the found nodelist and writing the hand-off batch.
#pragma once

#include <string>
#include <string_view>

#include "config/config.h"
#include "dos/dos_files.h"
#include "dos/traps.h"
#include "host/host.h"
#include "log/activity_log.h"
#include "run/handoff_batch.h"
#include "run/old_file_cleanup.h"
#include "run/run_state.h"
#include "text/console.h"

namespace orb::run {

// The PKPAK options used when the configured ones are blank.
inline constexpr std::string_view ARC_DEFAULT_OPTIONS = "-OC -A ";
// Said on the screen (after "\xFE ") and in the log (after a blank) when the archiver made no
// archive.
inline constexpr std::string_view NO_ARCHIVE_MESSAGE =
    "No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written.";
// Said on the screen (after "\xFE ") and in the log (after a blank) when a hand-off stayed in
// progress past the wait.
inline constexpr std::string_view HANDOFF_BUSY_MESSAGE =
    "Hand-Off In Progress! Nothing Removed Or Replaced.";
// The longest command line the command interpreter takes.
inline constexpr std::size_t COMMAND_LINE_MAX = 124;

// How the archive step ended, when it ended by itself.
enum class ArchiveOutcome { Archived, AlreadyCompressed, InvalidType, NoArchive, HandoffBusy };

// Arms the unrecoverable-error trap, takes the hand-off lock (waiting for a hand-off in
// progress), then zaps, compresses and hands off with the run's settings, which it leaves as they
// are; what it learns goes into `run`. When the archiver made no archive, a diagnostic line says
// why as far as the run can tell: the program not found and where it was looked for, or the
// archiver's last line.
ArchiveOutcome ArchiveNodelist(dos::TrapDispatcher& traps, text::Console& console,
                               dos::DosFiles& files, log::ActivityLog& log,
                               host::CommandRunner& runner, host::StandardStreams& streams,
                               const config::Config& config, RunState& run);

// True when the archive holds this very nodelist (it reads back whole, with the nodelist's name,
// size and CRC); then says so on the screen. An archive of a list that has changed since, or one
// cut short, is to be made again. Asking never fails.
bool IsAlreadyCompressed(host::FileServices& files, text::Console& console, ArchiverKind kind,
                         std::string_view archive_full_name, std::string_view nodelist_full_name,
                         std::string_view nodelist_file_name);

}  // namespace orb::run
