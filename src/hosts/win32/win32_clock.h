#pragma once

#include "host/host.h"

namespace orb::platform {

// Windows' local time, which it always has; the battery clock answers from it in BCD.
class Win32Clock final : public Clock {
 public:
  std::optional<RtcDate> ReadRtcDate() override;
  std::optional<RtcTime> ReadRtcTime() override;
  std::optional<DateTime> Now() override;
};

}  // namespace orb::platform
