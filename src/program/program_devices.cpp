/*
 * Builds the console, traps, files and log over one host, in the header's declaration order,
 * because files takes traps and log takes files.
 */
#include "program/program_devices.h"

#include "dos/fatal_stop.h"
#include "program/recovery.h"

namespace orb::program {

ProgramDevices::ProgramDevices(host::Host& host_services)
    : host(host_services),
      console(host.video, host.display),
      traps([this](const dos::Failure& failure) {
        dos::FatalStop(console, host.keyboard, host.streams, failure);
      }),
      files(host.files, traps),
      log(files, host.clock) {
  // Setting the handler does not arm the trap; ArchiveNodelist does that.
  traps.SetHandler(dos::Trap::UnrecoverableError, [this](const dos::Failure& failure) {
    UnrecoverableError(console, host.keyboard, host.streams, log, failure);
  });
}

}  // namespace orb::program
