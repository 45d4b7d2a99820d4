// The real host: Linux files, clock, process and console.
#pragma once

#include "platform/host.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_plain_console.h"
#include "platform/posix/posix_process.h"

namespace orb::platform {

class PosixHost {
 public:
  PosixHost(int argc, char** argv);
  Host& host() { return host_; }

 private:
  PosixFiles files_;
  PosixClock clock_;
  PosixProcess process_;
  PosixPlainConsole plain_console_;
  Host host_;
};

}  // namespace orb::platform
