#include "program/recovery.h"

#include "dos/failures.h"
#include "dos/fatal_stop.h"
#include "dos/report_number.h"
#include "program/program_context.h"
#include "screen/text_helpers.h"

namespace orb {

namespace {

// No step of the system carries a reference of its own.
constexpr int kReference = 0;

}  // namespace

void InvalidConfigRecovery(ProgramContext& context, const Failure&) {
  // The reader may have left the file open; while it is, it could not be deleted.
  context.files.CloseOpenedAs(context.config_path);
  platform::Console& console = context.console;
  console.Beep();
  console.Color(12, 0);
  console.Print("\xFE Invalid Config File!");
  console.Print("\xFE Delete Config File & Run Setup (Y/N)?");
  console.Print(context.config_path);
  if (!AskYesNo(console, context.host.keyboard)) throw ProgramEnd{};
  // A failure here is one inside the handler: the fatal stop.
  context.files.Delete(context.config_path);
  throw RestartSetup{};
}

void UnrecoverableError(ProgramContext& context, const Failure& failure) {
  if (failure.number == FILE_NOT_FOUND) return;
  platform::Console& console = context.console;
  console.Beep();
  console.Print("\xFE Unrecoverable error:" + ReportNumber(failure.number));
  console.Print("\xFE Reference: " + ReportNumber(kReference));
  context.log.LogLine(" UNRECOVERABLE ERROR: " + ReportNumber(failure.number) +
                      " REFERENCE: " + ReportNumber(kReference));
  FatalStop(console, context.host.keyboard, context.host.streams, failure);
  throw ProgramEnd{};
}

}  // namespace orb
