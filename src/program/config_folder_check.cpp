/*
 * Tests whether the settings file's folder accepts a new file and, if not, reports it twice: as
 * coloured lines on the console and as one diagnostic line. The failure code from the check feeds
 * both reports. An empty result lets the caller go on to the form.
 */
#include "program/config_folder_check.h"

#include <string>

#include "dos/dos_files.h"
#include "dos/failures.h"
#include "dos/fatal_stop.h"
#include "text/cp437.h"

namespace orb::program {

std::optional<dos::Outcome> RefuseFormThatCannotBeSaved(text::Console& console,
                                                        host::FileServices& files,
                                                        host::StandardStreams& streams,
                                                        std::string_view config_path) {
  const std::size_t separator = config_path.find_last_of("\\:");
  // The separator stays with the folder: "C:\ORB\ORB.CFG" gives "C:\ORB\" and "C:ORB.CFG" gives
  // "C:". A bare file name gives an empty folder.
  const std::string_view folder = separator == std::string_view::npos
                                      ? std::string_view()
                                      : config_path.substr(0, separator + 1);
  const host::DosError error = files.CheckCanCreateIn(folder);
  if (error == host::kOk) return std::nullopt;
  const host::FailedFile failed = files.DescribeFailure(config_path);
  // The host's own wording is preferred, converted from UTF-8 for the screen with "?" for
  // characters that have no symbol; the general text for the error code stands in when the host
  // gave none.
  const std::string reason = failed.answer.empty() ? std::string(dos::FailureText(error))
                                                   : text::cp437::TextFromUtf8(failed.answer, '?');
  console.Beep();
  console.Color(12, 0);
  console.Print("\xFE Config File Cannot Be Saved In This Folder!");
  console.Print("\xFE " + reason);
  console.Print(std::string(config_path));
  console.Print("\xFE Make A Site Folder Of Your Own And Run ORB -Setup There");
  console.RowsAboveDone();
  // The diagnostic names cause and remedy in a single line, since whoever reads it may not have
  // seen the console.
  const dos::Failure failure{
      error,
      {},
      "the settings cannot be saved: " + dos::FailureCause(error, failed, config_path) +
          "; make a site folder of your own (on Linux holding a link to orb) and run orb -Setup "
          "there"};
  streams.WriteDiagnostic(dos::DiagnosticLine(failure));
  return dos::Outcome::SettingsUnusable;
}

}  // namespace orb::program
