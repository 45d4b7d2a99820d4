// The process-wide values of one program run, handed to every procedure that needs them.
#pragma once

#include <string>

#include "dos/dos_files.h"
#include "dos/traps.h"
#include "host/host.h"
#include "log/activity_log.h"
#include "text/console.h"

namespace orb {

struct ProgramContext {
  explicit ProgramContext(platform::Host& host_services);
  ProgramContext(const ProgramContext&) = delete;
  ProgramContext& operator=(const ProgramContext&) = delete;

  platform::Host& host;
  platform::Console console;
  TrapDispatcher traps;
  DosFiles files;
  ActivityLog log;

  std::string command_tail;       // upper-cased, leading blanks removed
  std::string program_directory;  // up to and including the last "\", or empty
  std::string config_path;
};

}  // namespace orb
