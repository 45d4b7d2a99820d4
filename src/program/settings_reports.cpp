#include "program/settings_reports.h"

#include <string>

#include "dos/dos_files.h"
#include "dos/failures.h"
#include "dos/fatal_stop.h"
#include "text/cp437.h"

namespace orb::program {

namespace {

// The report of either: a beep, the title, the reason in the system's own words where it gave
// any (the failure's text where the host refused by a rule of its own), the file's name and what
// to do; then the diagnostic line, the file's host path and the reason between `what` and
// `then`.
struct Words {
  const char* title;
  const char* advice;  // none when nullptr
  const char* what;
  const char* then;
};

dos::Outcome Report(text::Console& console, host::StandardStreams& streams, const Words& words,
                    host::DosError error, const host::FailedFile& failed,
                    std::string_view config_path) {
  const std::string reason = failed.answer.empty() ? std::string(dos::FailureText(error))
                                                   : text::cp437::TextFromUtf8(failed.answer, '?');
  console.Beep();
  console.Color(12, 0);
  console.Print(std::string("\xFE ") + words.title);
  console.Print("\xFE " + reason);
  console.Print(std::string(config_path));
  if (words.advice != nullptr) console.Print(std::string("\xFE ") + words.advice);
  console.RowsAboveDone();
  const dos::Failure failure{
      error, {}, words.what + dos::FailureCause(error, failed, config_path) + words.then};
  streams.WriteDiagnostic(dos::DiagnosticLine(failure));
  return dos::Outcome::SettingsUnusable;
}

}  // namespace

dos::Outcome UnreadableConfig(text::Console& console, host::StandardStreams& streams,
                              std::string_view config_path, const dos::UnopenedFile& why) {
  const Words words{"Config File Exists But Cannot Be Read!", nullptr,
                    "the settings cannot be read: ", ""};
  return Report(console, streams, words, why.error, why.failed, config_path);
}

std::optional<dos::Outcome> RefuseFormThatCannotBeSaved(text::Console& console,
                                                        host::FileServices& files,
                                                        host::StandardStreams& streams,
                                                        std::string_view config_path) {
  const std::size_t separator = config_path.find_last_of("\\:");
  const std::string_view folder = separator == std::string_view::npos
                                      ? std::string_view()
                                      : config_path.substr(0, separator + 1);
  const host::DosError error = files.CheckCanCreateIn(folder);
  if (error == host::kOk) return std::nullopt;
  const Words words{"Config File Cannot Be Saved In This Folder!",
                    "Make A Site Folder Of Your Own And Run ORB -Setup There",
                    "the settings cannot be saved: ",
                    "; make a site folder of your own (on Linux holding a link to orb) and run orb "
                    "-Setup there"};
  return Report(console, streams, words, error, files.DescribeFailure(config_path), config_path);
}

}  // namespace orb::program
