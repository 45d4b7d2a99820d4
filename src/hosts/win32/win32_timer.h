#pragma once

#include "host/host.h"

namespace orb::win32 {

class Win32Timer final : public host::Timer {
 public:
  // Windows sleeps in whole milliseconds: a wait is rounded up to them.
  void SleepMicroseconds(long microseconds) override;
};

}  // namespace orb::win32
