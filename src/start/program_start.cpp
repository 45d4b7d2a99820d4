#include "start/program_start.h"

#include "config/setup_form.h"
#include "dos/option_scanner.h"
#include "dos/probes.h"
#include "run/run_sequence.h"

namespace orb {

StartChoice ProgramStart(ProgramContext& context) {
  context.console.Clear();
  std::string path = ProgramPath(context.host.process);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  const std::size_t last_separator = path.rfind('\\');
  context.program_directory =
      last_separator == std::string::npos ? std::string() : path.substr(0, last_separator + 1);
  context.config_path = context.program_directory + "ORB.CFG";

  // Only the default file decides; -Config: is looked at later, inside the run.
  if (!FileExists(context.host.files, context.config_path)) return StartChoice::SetupForm;
  if (FindOption("-SETUP", context.command_tail)) return StartChoice::SetupForm;
  return StartChoice::NodelistRun;
}

int RunProgram(platform::Host& host) {
  ProgramContext context(host);
  try {
    StartChoice choice = ProgramStart(context);
    for (;;) {
      try {
        if (choice == StartChoice::SetupForm) {
          SetupForm(context);
        } else {
          RunSequence(context);
        }
        break;
      } catch (const RestartSetup&) {
        choice = StartChoice::SetupForm;
      }
    }
  } catch (const ProgramEnd&) {
  }
  context.files.CloseAll();
  host.display.Finish(host.video);
  return 0;
}

}  // namespace orb
