#include "start/program_context.h"

#include "log/fatal_stop.h"
#include "start/command_tail.h"

namespace orb {

ProgramContext::ProgramContext(platform::Host& host_services)
    : host(host_services),
      traps([this](const Failure& failure) { FatalStop(host.plain_console, failure); }),
      files(host.files, traps),
      log(files, host.clock),
      command_tail(NormalizeCommandTail(host.process.CommandLine())) {}

}  // namespace orb
