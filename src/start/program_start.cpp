#include "start/program_start.h"

#include <optional>
#include <string>
#include <utility>

#include "config/setup_form.h"
#include "dos/command_tail.h"
#include "dos/option_scanner.h"
#include "dos/probes.h"
#include "program/program_devices.h"
#include "program/settings_reports.h"
#include "run/run_sequence.h"

namespace orb::start {

namespace {

// The form reads keys from a terminal and shows itself on one; with neither (cron, a service)
// nobody could see or answer it, and it would only be drawn into a file.
bool FormHasATerminal(host::StandardStreams& streams) {
  return !streams.InputRedirected() || !streams.OutputRedirected();
}

// Says on standard error which folder the settings file was looked for in, and how to make it.
void ReportNoTerminalForForm(host::Host& host, const std::string& config_path) {
  const host::DosResult<std::string> host_path = host.files.HostPath(config_path);
  const std::string path = host_path.ok() ? host_path.value : config_path;
  const std::size_t separator = path.find_last_of("/\\") + 1;  // 0 without a folder
  const std::string verb = dos::FileExists(host.files, config_path) ? "edit " : "make ";
  host.streams.WriteDiagnostic("orb: no terminal for the setup form; to " + verb +
                               path.substr(separator) + " in " + path.substr(0, separator) +
                               ", run orb -Setup in a terminal");
}

}  // namespace

program::StartValues ReadStartValues(host::ProcessInfo& process) {
  program::StartValues start;
  start.command_tail = dos::NormalizeCommandTail(process.CommandLine());
  std::string path = dos::ProgramPath(process);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  const std::size_t last_separator = path.rfind('\\');
  start.program_directory =
      last_separator == std::string::npos ? std::string() : path.substr(0, last_separator + 1);
  start.config_path = start.program_directory + "ORB.CFG";
  return start;
}

StartChoice ProgramStart(text::Console& console, host::FileServices& files,
                         const program::StartValues& start, dos::UnopenedFile& unreadable) {
  console.Clear();
  // -Config: is looked at later, inside the run.
  if (std::optional<dos::UnopenedFile> why = dos::WhyNotOpened(files, start.config_path)) {
    if (dos::IsMissing(why->error)) return StartChoice::SetupForm;
    // The form's save would fail on it as its reading did, and the recovery would offer to
    // delete a file that nobody could read.
    unreadable = std::move(*why);
    return StartChoice::UnreadableConfig;
  }
  if (dos::FindOption("-SETUP", start.command_tail)) return StartChoice::SetupForm;
  return StartChoice::NodelistRun;
}

dos::ExitStatus ExitStatusFor(dos::Outcome outcome) {
  switch (outcome) {
    case dos::Outcome::Archived:
    case dos::Outcome::AlreadyCompressed:
    case dos::Outcome::HelpShown:
    case dos::Outcome::SetupSaved:
      return dos::ExitStatus::Done;
    case dos::Outcome::NothingFound:
      return dos::ExitStatus::NoNodelist;
    case dos::Outcome::NoArchive:
      return dos::ExitStatus::NoArchive;
    case dos::Outcome::UnreadableList:
      return dos::ExitStatus::UnreadableNodelist;
    case dos::Outcome::HandoffBusy:
      return dos::ExitStatus::HandoffBusy;
    case dos::Outcome::SettingsUnusable:
    case dos::Outcome::NoAnswer:
    // Never an end: the form is shown on it. Were it one, the settings are gone.
    case dos::Outcome::SetupWanted:
      return dos::ExitStatus::Configuration;
    case dos::Outcome::Failure:
      break;
  }
  return dos::ExitStatus::Failure;
}

int RunProgram(host::Host& host) {
  program::ProgramDevices devices(host);
  const program::StartValues start = ReadStartValues(host.process);
  dos::Outcome outcome = dos::Outcome::Failure;
  try {
    dos::UnopenedFile unreadable;
    StartChoice choice = ProgramStart(devices.console, host.files, start, unreadable);
    // The form edits the default file, or the one the configuration recovery gave up on.
    std::string setup_path = start.config_path;
    for (;;) {
      run::RunEnd end{dos::Outcome::NoAnswer, {}};
      if (choice == StartChoice::NodelistRun) {
        end = run::RunSequence(devices, start);
      } else if (choice == StartChoice::UnreadableConfig) {
        end.outcome =
            program::UnreadableConfig(devices.console, host.streams, start.config_path, unreadable);
      } else if (FormHasATerminal(host.streams)) {
        if (const std::optional<dos::Outcome> refused = program::RefuseFormThatCannotBeSaved(
                devices.console, host.files, host.streams, setup_path)) {
          outcome = *refused;
          break;
        }
        end.outcome =
            config::SetupForm(host, devices.console, devices.traps, devices.files, setup_path);
        end.setup_path = setup_path;
      } else {
        ReportNoTerminalForForm(host, setup_path);
      }
      outcome = end.outcome;
      if (outcome != dos::Outcome::SetupWanted) break;
      choice = StartChoice::SetupForm;
      setup_path = std::move(end.setup_path);
    }
  } catch (const dos::ProgramEnd& end) {
    outcome = end.outcome;
  }
  devices.files.CloseAll();
  host.display.Finish(host.video);
  return dos::StatusCode(ExitStatusFor(outcome));
}

}  // namespace orb::start
