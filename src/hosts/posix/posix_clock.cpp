/*
 * Readings of the host's real-time clock are split into local calendar fields by one shared
 * conversion, which also serves file modification times, and the battery clock's date and time are
 * derived from that result.
 */
#include "hosts/posix/posix_clock.h"

#include <time.h>

#include <limits>

#include "host/battery_clock.h"

namespace orb::posix {

std::optional<host::DateTime> LocalDateTime(std::int64_t seconds, std::int64_t nanoseconds) {
  const auto host_seconds = static_cast<time_t>(seconds);
  // Casting back exposes a narrowed value: with a 32-bit time_t, 2147483648 would not come back
  // the same.
  if (static_cast<std::int64_t>(host_seconds) != seconds) return std::nullopt;
  tm local{};
  if (localtime_r(&host_seconds, &local) == nullptr) return std::nullopt;
  // A year that the int counting from 1900 holds may still not fit an int itself.
  if (local.tm_year > std::numeric_limits<int>::max() - 1900) return std::nullopt;
  // tm counts years from 1900 and months from 0; nanoseconds become whole hundredths, cut off, not
  // rounded: 987654321 gives 98.
  return host::DateTime{local.tm_year + 1900,
                        local.tm_mon + 1,
                        local.tm_mday,
                        local.tm_hour,
                        local.tm_min,
                        local.tm_sec,
                        static_cast<int>(nanoseconds / 10'000'000)};
}

std::optional<host::DateTime> PosixClock::Now() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
  return LocalDateTime(now.tv_sec, now.tv_nsec);
}

// Takes its own reading, separate from the one ReadRtcTime takes.
std::optional<host::RtcDate> PosixClock::ReadRtcDate() {
  return host::RtcDateOf(Now());
}

std::optional<host::RtcTime> PosixClock::ReadRtcTime() {
  return host::RtcTimeOf(Now());
}

}  // namespace orb::posix
