#pragma once

#include <cstdint>
#include <optional>

#include "host/host.h"

namespace orb::posix {

// The local date and time of a reading of the host's clock (seconds since 1970 and the
// nanoseconds into the second); nothing when the seconds do not fit the C library's time type
// or it makes no local time of them. Never the date of a reading that failed.
std::optional<host::DateTime> LocalDateTime(std::int64_t seconds, std::int64_t nanoseconds);

// The host's local date and time; the battery clock's answer is made from the same reading. A
// reading fails when clock_gettime does: with a 32-bit time type, past January 2038.
class PosixClock final : public host::Clock {
 public:
  std::optional<host::RtcDate> ReadRtcDate() override;
  std::optional<host::RtcTime> ReadRtcTime() override;
  std::optional<host::DateTime> Now() override;
};

}  // namespace orb::posix
