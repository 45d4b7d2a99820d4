/*
 * Words an untrapped failure twice, as a screen report and as a one-line diagnostic; FatalStop
 * writes both whatever the streams are, so that only the key wait depends on redirection.
 */
#include "dos/fatal_stop.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "dos/failures.h"

namespace orb::dos {

namespace {

std::string_view ModuleName(Module module) {
  switch (module) {
    case Module::FieldEditor:
      return "SINPUT  ";
    case Module::OptionSearch:
      return "SSRCH   ";
    case Module::FramedWindow:
      return "WINDMAN ";
    case Module::Orb:
      break;
  }
  return "ORB5E   ";
}

}  // namespace

std::string FatalStopReport(const Failure& failure) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", failure.location.segment,
                failure.location.offset);
  std::string report = "\r\n";
  report += FailureText(failure.number);
  report += failure.location.module == Module::Orb ? " in line 0 of module " : " in module ";
  report += ModuleName(failure.location.module);
  report += " at address ";
  report += address;
  report += "\r\n";
  return report;
}

std::string DiagnosticLine(const Failure& failure) {
  const std::string what =
      failure.cause.empty() ? std::string(FailureText(failure.number)) : failure.cause;
  return "orb: " + what + " (failure " + std::to_string(failure.number) + ")";
}

void FatalStop(text::Console& console, host::Keyboard& keyboard, host::StandardStreams& streams,
               const Failure& failure) {
  console.WriteTty(FatalStopReport(failure));
  // After the screen's lines so far, where the screen is a transcript.
  console.RowsAboveDone();
  streams.WriteDiagnostic(DiagnosticLine(failure));
  // One redirected stream is enough to skip the wait, which could otherwise hold up a run that
  // nobody watches; both texts are already written by now.
  if (streams.InputRedirected() || streams.OutputRedirected()) return;
  console.WriteTty("Hit any key to return to system");
  console.Flush();
  keyboard.PauseUnlessKey(250);
  // This comes after the pause, so that keys typed before or during it are dropped and cannot end
  // the wait below at once.
  keyboard.FlushTypeAhead();
  keyboard.WaitKey();  // an input that has ended ends the wait as well
  console.WriteTty("\r\n");
}

}  // namespace orb::dos
