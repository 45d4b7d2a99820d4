/*
 * Wires a run's console, traps, files and log to the host's services, and gives two of the traps
 * recoveries that work on the whole context.
 */
#include "start/program_context.h"

#include "start/command_tail.h"
#include "start/fatal_stop.h"
#include "start/recovery.h"

namespace orb {

ProgramContext::ProgramContext(platform::Host& host_services)
    : host(host_services),
      console(host.video, host.display),
      traps([this](const Failure& failure) {
        FatalStop(console, host.keyboard, host.streams, failure);
      }),
      files(host.files, traps),
      log(files, host.clock),
      command_tail(NormalizeCommandTail(host.process.CommandLine())) {
  // The handlers keep this, so the context must outlive their use and stay at one address.
  traps.SetHandler(Trap::Configuration,
                   [this](const Failure& failure) { InvalidConfigRecovery(*this, failure); });
  traps.SetHandler(Trap::UnrecoverableError,
                   [this](const Failure& failure) { UnrecoverableError(*this, failure); });
}

}  // namespace orb
