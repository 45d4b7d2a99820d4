/*
 * Wires the devices in declaration order, because the traps write to the console and the files
 * raise their failures to the traps.
 */
#include "program/program_devices.h"

#include "dos/fatal_stop.h"
#include "program/recovery.h"

namespace orb {

ProgramDevices::ProgramDevices(platform::Host& host_services)
    : host(host_services),
      console(host.video, host.display),
      traps([this](const Failure& failure) {
        FatalStop(console, host.keyboard, host.streams, failure);
      }),
      files(host.files, traps),
      log(files, host.clock) {
  // Only sets the handler; ArchiveNodelist arms the trap.
  traps.SetHandler(Trap::UnrecoverableError, [this](const Failure& failure) {
    UnrecoverableError(console, host.keyboard, host.streams, log, failure);
  });
}

}  // namespace orb
