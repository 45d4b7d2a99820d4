#include "host/battery_clock.h"

#include <cstdint>

namespace orb::host {

namespace {

std::uint8_t ToBcd(int value) {
  return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

}  // namespace

std::optional<RtcDate> RtcDateOf(const std::optional<DateTime>& now) {
  // Its century byte holds the 1900s and the 2000s alone: 2100 would read as 2000.
  if (!now || now->year < 1900 || now->year > 2099) return std::nullopt;
  return RtcDate{ToBcd(now->year / 100 % 100), ToBcd(now->year % 100), ToBcd(now->month),
                 ToBcd(now->day), false};
}

std::optional<RtcTime> RtcTimeOf(const std::optional<DateTime>& now) {
  if (!now) return std::nullopt;
  return RtcTime{ToBcd(now->hour), ToBcd(now->minute), ToBcd(now->second), false};
}

}  // namespace orb::host
