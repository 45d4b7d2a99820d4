#include "start/program_start.h"

#include <string>
#include <utility>

#include "config/setup_form.h"
#include "dos/command_tail.h"
#include "dos/option_scanner.h"
#include "dos/probes.h"
#include "program/program_devices.h"
#include "run/run_sequence.h"

namespace orb {

namespace {

// The form reads keys from a terminal and shows itself on one; with neither (cron, a service)
// nobody could see or answer it, and it would only be drawn into a file.
bool FormHasATerminal(platform::StandardStreams& streams) {
  return !streams.InputRedirected() || !streams.OutputRedirected();
}

// Says on standard error which folder the settings file was looked for in, and how to make it.
void ReportNoTerminalForForm(platform::Host& host, const std::string& config_path) {
  const platform::DosResult<std::string> host_path = host.files.HostPath(config_path);
  const std::string path = host_path.ok() ? host_path.value : config_path;
  const std::size_t separator = path.find_last_of("/\\") + 1;  // 0 without a folder
  const std::string verb = FileExists(host.files, config_path) ? "edit " : "make ";
  host.streams.WriteDiagnostic("orb: no terminal for the setup form; to " + verb +
                               path.substr(separator) + " in " + path.substr(0, separator) +
                               ", run orb -Setup in a terminal");
}

}  // namespace

StartValues ReadStartValues(platform::ProcessInfo& process) {
  StartValues start;
  start.command_tail = NormalizeCommandTail(process.CommandLine());
  std::string path = ProgramPath(process);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  const std::size_t last_separator = path.rfind('\\');
  start.program_directory =
      last_separator == std::string::npos ? std::string() : path.substr(0, last_separator + 1);
  start.config_path = start.program_directory + "ORB.CFG";
  return start;
}

StartChoice ProgramStart(platform::Console& console, platform::FileServices& files,
                         const StartValues& start) {
  console.Clear();
  // -Config: is looked at later, inside the run.
  if (!FileExists(files, start.config_path)) return StartChoice::SetupForm;
  if (FindOption("-SETUP", start.command_tail)) return StartChoice::SetupForm;
  return StartChoice::NodelistRun;
}

ExitStatus ExitStatusFor(Outcome outcome) {
  switch (outcome) {
    case Outcome::Archived:
    case Outcome::AlreadyCompressed:
    case Outcome::HelpShown:
    case Outcome::SetupSaved:
      return ExitStatus::Done;
    case Outcome::NothingFound:
      return ExitStatus::NoNodelist;
    case Outcome::NoArchive:
      return ExitStatus::NoArchive;
    case Outcome::UnreadableList:
      return ExitStatus::UnreadableNodelist;
    case Outcome::SettingsUnusable:
    case Outcome::NoAnswer:
    // Never an end: the form is shown on it. Were it one, the settings are gone.
    case Outcome::SetupWanted:
      return ExitStatus::Configuration;
    case Outcome::Failure:
      break;
  }
  return ExitStatus::Failure;
}

int RunProgram(platform::Host& host) {
  ProgramDevices devices(host);
  const StartValues start = ReadStartValues(host.process);
  Outcome outcome = Outcome::Failure;
  try {
    StartChoice choice = ProgramStart(devices.console, host.files, start);
    // The form edits the default file, or the one the configuration recovery gave up on.
    std::string setup_path = start.config_path;
    for (;;) {
      RunEnd end{Outcome::NoAnswer, {}};
      if (choice == StartChoice::NodelistRun) {
        end = RunSequence(devices, start);
      } else if (FormHasATerminal(host.streams)) {
        end.outcome = SetupForm(host, devices.console, devices.traps, devices.files, setup_path);
        end.setup_path = setup_path;
      } else {
        ReportNoTerminalForForm(host, setup_path);
      }
      outcome = end.outcome;
      if (outcome != Outcome::SetupWanted) break;
      choice = StartChoice::SetupForm;
      setup_path = std::move(end.setup_path);
    }
  } catch (const ProgramEnd& end) {
    outcome = end.outcome;
  }
  devices.files.CloseAll();
  host.display.Finish(host.video);
  return StatusCode(ExitStatusFor(outcome));
}

}  // namespace orb
