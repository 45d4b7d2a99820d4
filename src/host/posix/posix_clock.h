#pragma once

#include "host/host.h"

namespace orb::platform {

// The host's local date and time; the battery clock's answer is made from the same reading.
class PosixClock final : public Clock {
 public:
  RtcDate ReadRtcDate() override;
  RtcTime ReadRtcTime() override;
  DateTime Now() override;
};

}  // namespace orb::platform
