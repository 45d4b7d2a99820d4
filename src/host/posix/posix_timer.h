#pragma once

#include "host/host.h"

namespace orb::platform {

class PosixTimer final : public Timer {
 public:
  void SleepMicroseconds(long microseconds) override;
};

}  // namespace orb::platform
