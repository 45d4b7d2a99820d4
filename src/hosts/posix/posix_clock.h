#pragma once

#include <cstdint>
#include <optional>

#include "host/host.h"

namespace orb::platform {

// The local date and time of a reading of the host's clock (seconds since 1970 and the
// nanoseconds into the second); nothing when the seconds do not fit the C library's time type
// or it makes no local time of them. Never the date of a reading that failed.
std::optional<DateTime> LocalDateTime(std::int64_t seconds, std::int64_t nanoseconds);

// The host's local date and time; the battery clock's answer is made from the same reading. A
// reading fails when clock_gettime does: with a 32-bit time type, past January 2038.
class PosixClock final : public Clock {
 public:
  std::optional<RtcDate> ReadRtcDate() override;
  std::optional<RtcTime> ReadRtcTime() override;
  std::optional<DateTime> Now() override;
};

}  // namespace orb::platform
