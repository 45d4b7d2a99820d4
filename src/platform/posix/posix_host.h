// The real host: Linux files, clock, process, terminal and command runner.
#pragma once

#include "platform/host.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_command_runner.h"
#include "platform/posix/posix_display.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_streams.h"
#include "platform/posix/posix_timer.h"
#include "platform/posix/terminal_modes.h"
#include "platform/video_memory.h"

namespace orb::platform {

// Owns the services as members and hands them out together through host(), so it must outlive the
// users of that reference. Members are built in the order declared here, whatever the initialiser
// list says.
class PosixHost {
 public:
  PosixHost(int argc, char** argv);
  Host& host() { return host_; }

 private:
  PosixFiles files_;
  PosixClock clock_;
  PosixProcess process_;
  PosixStreams streams_;
  VideoMemory video_;
  // Stands before display_ and keyboard_, which are constructed with it; keyboard_ keeps a
  // reference, so modes_ must be destroyed later.
  TerminalModes modes_;
  PosixDisplay display_;
  PosixKeyboard keyboard_;
  PosixCommandRunner runner_;
  PosixTimer timer_;
  // Last, because it is put together from the members above.
  Host host_;
};

}  // namespace orb::platform
