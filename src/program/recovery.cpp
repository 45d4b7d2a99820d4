#include "program/recovery.h"

#include <utility>

#include "dos/failures.h"
#include "dos/fatal_stop.h"
#include "dos/report_number.h"
#include "screen/text_helpers.h"

namespace orb {

namespace {

// No step of the system carries a reference of its own.
constexpr int kReference = 0;

}  // namespace

void ArmConfigurationRecovery(TrapDispatcher& traps, platform::Console& console,
                              platform::Keyboard& keyboard, DosFiles& files,
                              std::string config_path) {
  traps.SetHandler(Trap::Configuration, [&traps, &console, &keyboard, &files,
                                         path = std::move(config_path)](const Failure&) {
    traps.EndWith(InvalidConfigRecovery(console, keyboard, files, path));
  });
  traps.Arm(Trap::Configuration);
}

Outcome InvalidConfigRecovery(platform::Console& console, platform::Keyboard& keyboard,
                              DosFiles& files, std::string_view config_path) {
  // The reader may have left the file open; while it is, it could not be deleted.
  files.CloseOpenedAs(config_path);
  console.Beep();
  console.Color(12, 0);
  console.Print("\xFE Invalid Config File!");
  console.Print("\xFE Delete Config File & Run Setup (Y/N)?");
  console.Print(config_path);
  if (!AskYesNo(console, keyboard)) return Outcome::SettingsUnusable;
  // A failure here is one inside the handler: the fatal stop.
  files.Delete(config_path);
  return Outcome::SetupWanted;
}

void UnrecoverableError(platform::Console& console, platform::Keyboard& keyboard,
                        platform::StandardStreams& streams, ActivityLog& log,
                        const Failure& failure) {
  if (failure.number == FILE_NOT_FOUND) return;
  console.Beep();
  console.Print("\xFE Unrecoverable error:" + ReportNumber(failure.number));
  console.Print("\xFE Reference: " + ReportNumber(kReference));
  log.LogLine(" UNRECOVERABLE ERROR: " + ReportNumber(failure.number) +
              " REFERENCE: " + ReportNumber(kReference));
  FatalStop(console, keyboard, streams, failure);
  throw ProgramEnd{Outcome::Failure};
}

}  // namespace orb
