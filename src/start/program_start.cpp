#include "start/program_start.h"

#include <string>

#include "config/setup_form.h"
#include "dos/command_tail.h"
#include "dos/option_scanner.h"
#include "dos/probes.h"
#include "program/program_devices.h"
#include "run/run_sequence.h"

namespace orb {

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

int RunProgram(platform::Host& host) {
  ProgramDevices devices(host);
  const StartValues start = ReadStartValues(host.process);
  ExitStatus status = ExitStatus::Done;
  try {
    StartChoice choice = ProgramStart(devices.console, host.files, start);
    // The form edits the default file, or the one the configuration recovery gave up on.
    std::string setup_path = start.config_path;
    for (;;) {
      try {
        if (choice == StartChoice::NodelistRun) {
          status = RunSequence(devices, start);
        } else {
          SetupForm(host, devices.console, devices.traps, devices.files, setup_path);
        }
        break;
      } catch (const RestartSetup& restart) {
        choice = StartChoice::SetupForm;
        setup_path = restart.config_path;
      }
    }
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  devices.files.CloseAll();
  host.display.Finish(host.video);
  return StatusCode(status);
}

}  // namespace orb
