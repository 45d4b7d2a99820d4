// The real host: Linux files, clock, process, terminal and command runner.
#pragma once

#include <memory>

#include "host/host.h"
#include "host/video_memory.h"
#include "hosts/posix/posix_clock.h"
#include "hosts/posix/posix_command_runner.h"
#include "hosts/posix/posix_display.h"
#include "hosts/posix/posix_files.h"
#include "hosts/posix/posix_keyboard.h"
#include "hosts/posix/posix_process.h"
#include "hosts/posix/posix_streams.h"
#include "hosts/posix/posix_timer.h"
#include "hosts/posix/terminal_modes.h"

namespace orb::posix {

class PosixHost {
 public:
  PosixHost(int argc, char** argv);
  host::Host& host() { return host_; }

 private:
  PosixFiles files_;
  PosixClock clock_;
  PosixProcess process_;
  PosixStreams streams_;
  host::VideoMemory video_;
  TerminalModes modes_;
  TerminalTraits traits_;
  std::unique_ptr<hosts::HostDisplay> display_;  // chosen once: a terminal or a transcript
  PosixKeyboard keyboard_;
  PosixCommandRunner runner_;
  PosixTimer timer_;
  host::Host host_;
};

}  // namespace orb::posix
