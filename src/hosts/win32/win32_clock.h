#pragma once

#include "host/host.h"

namespace orb::win32 {

// Windows' local time, which it always has; the battery clock answers from it in BCD.
class Win32Clock final : public host::Clock {
 public:
  std::optional<host::RtcDate> ReadRtcDate() override;
  std::optional<host::RtcTime> ReadRtcTime() override;
  std::optional<host::DateTime> Now() override;
};

}  // namespace orb::win32
