#include "program/unreadable_config.h"

#include <string>

#include "dos/dos_files.h"
#include "dos/failures.h"
#include "dos/fatal_stop.h"
#include "text/cp437.h"

namespace orb::program {

dos::Outcome UnreadableConfig(text::Console& console, host::StandardStreams& streams,
                              std::string_view config_path, const dos::UnopenedFile& why) {
  // The system's own words where it gave any; the failure's text where the host refused by a
  // rule of its own.
  const std::string reason = why.failed.answer.empty()
                                 ? std::string(dos::FailureText(why.error))
                                 : text::cp437::TextFromUtf8(why.failed.answer, '?');
  console.Beep();
  console.Color(12, 0);
  console.Print("\xFE Config File Exists But Cannot Be Read!");
  console.Print("\xFE " + reason);
  console.Print(config_path);
  console.RowsAboveDone();
  const dos::Failure failure{
      why.error,
      {},
      "the settings cannot be read: " + dos::FailureCause(why.error, why.failed, config_path)};
  streams.WriteDiagnostic(dos::DiagnosticLine(failure));
  return dos::Outcome::SettingsUnusable;
}

}  // namespace orb::program
