// The system's own devices over one host, made once per program start: the console, the traps,
// the files that raise their failures to them, and the activity log. Only the steps that hand
// them out take the whole; every other step takes the few it uses.
#pragma once

#include "dos/dos_files.h"
#include "dos/traps.h"
#include "host/host.h"
#include "log/activity_log.h"
#include "text/console.h"

namespace orb::program {

struct ProgramDevices {
  // The fatal stop takes every failure no trap takes; the unrecoverable-error trap reports and
  // logs. The configuration trap gets its handler where it is armed, with the file it is for.
  explicit ProgramDevices(host::Host& host_services);
  ProgramDevices(const ProgramDevices&) = delete;
  ProgramDevices& operator=(const ProgramDevices&) = delete;

  host::Host& host;
  text::Console console;
  dos::TrapDispatcher traps;
  dos::DosFiles files;  // raises every failure to the armed trap; host.files does not
  log::ActivityLog log;
};

}  // namespace orb::program
