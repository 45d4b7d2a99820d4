#pragma once

#include "host/host.h"

namespace orb::platform {

// Windows' local time; the battery clock answers from it in BCD.
class Win32Clock final : public Clock {
 public:
  RtcDate ReadRtcDate() override;
  RtcTime ReadRtcTime() override;
  DateTime Now() override;
};

}  // namespace orb::platform
