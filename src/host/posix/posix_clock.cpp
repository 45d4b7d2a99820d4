/*
 * Reads the host's real-time clock afresh on each call and converts it to local time; the two RTC
 * reads repack that result as BCD.
 */
#include "host/posix/posix_clock.h"

#include <time.h>

namespace orb::platform {

namespace {

// Tens in the high nibble, units in the low: 59 becomes 0x59. Holds for 0 to 99.
std::uint8_t ToBcd(int value) {
  return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

}  // namespace

DateTime PosixClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return DateTime{local.tm_year + 1900,
                  local.tm_mon + 1,
                  local.tm_mday,
                  local.tm_hour,
                  local.tm_min,
                  local.tm_sec,
                  static_cast<int>(now.tv_nsec / 10'000'000)};
}

RtcDate PosixClock::ReadRtcDate() {
  const DateTime now = Now();
  // The year is split to fit: 2024 gives 0x20 and 0x24.
  return RtcDate{ToBcd(now.year / 100 % 100), ToBcd(now.year % 100), ToBcd(now.month),
                 ToBcd(now.day), false};
}

RtcTime PosixClock::ReadRtcTime() {
  const DateTime now = Now();
  return RtcTime{ToBcd(now.hour), ToBcd(now.minute), ToBcd(now.second), false};
}

}  // namespace orb::platform
