#pragma once

#include "host/host.h"

namespace orb::platform {

class Win32Timer final : public Timer {
 public:
  // Windows sleeps in whole milliseconds: a wait is rounded up to them.
  void SleepMicroseconds(long microseconds) override;
};

}  // namespace orb::platform
