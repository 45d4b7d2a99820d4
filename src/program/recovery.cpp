#include "program/recovery.h"

#include <utility>

#include "dos/failures.h"
#include "dos/fatal_stop.h"
#include "dos/report_number.h"
#include "screen/text_helpers.h"

namespace orb::program {

namespace {

// No step of the system carries a reference of its own.
constexpr int kReference = 0;

}  // namespace

void ArmConfigurationRecovery(dos::TrapDispatcher& traps, text::Console& console,
                              host::Keyboard& keyboard, dos::DosFiles& files,
                              std::string config_path) {
  traps.SetHandler(dos::Trap::Configuration, [&traps, &console, &keyboard, &files,
                                              path = std::move(config_path)](const dos::Failure&) {
    traps.EndWith(InvalidConfigRecovery(console, keyboard, files, path));
  });
  traps.Arm(dos::Trap::Configuration);
}

dos::Outcome InvalidConfigRecovery(text::Console& console, host::Keyboard& keyboard,
                                   dos::DosFiles& files, std::string_view config_path) {
  // The reader may have left the file open; while it is, it could not be deleted.
  files.CloseOpenedAs(config_path);
  console.Beep();
  console.Color(12, 0);
  console.Print("\xFE Invalid Config File!");
  console.Print("\xFE Delete Config File & Run Setup (Y/N)?");
  console.Print(config_path);
  if (!screen::AskYesNo(console, keyboard)) return dos::Outcome::SettingsUnusable;
  // A failure here is one inside the handler: the fatal stop.
  files.Delete(config_path);
  return dos::Outcome::SetupWanted;
}

void UnrecoverableError(text::Console& console, host::Keyboard& keyboard,
                        host::StandardStreams& streams, log::ActivityLog& log,
                        const dos::Failure& failure) {
  if (failure.number == dos::FILE_NOT_FOUND) return;
  console.Beep();
  console.Print("\xFE Unrecoverable error:" + dos::ReportNumber(failure.number));
  console.Print("\xFE Reference: " + dos::ReportNumber(kReference));
  log.LogLine(" UNRECOVERABLE ERROR: " + dos::ReportNumber(failure.number) +
              " REFERENCE: " + dos::ReportNumber(kReference));
  dos::FatalStop(console, keyboard, streams, failure);
  throw dos::ProgramEnd{dos::Outcome::Failure};
}

}  // namespace orb::program
