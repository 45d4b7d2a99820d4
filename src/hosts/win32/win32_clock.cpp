#include "hosts/win32/win32_clock.h"

#include "host/battery_clock.h"
#include "hosts/win32/windows_api.h"

namespace orb::platform {

std::optional<DateTime> Win32Clock::Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return DateTime{
      now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

std::optional<RtcDate> Win32Clock::ReadRtcDate() {
  return RtcDateOf(Now());
}

std::optional<RtcTime> Win32Clock::ReadRtcTime() {
  return RtcTimeOf(Now());
}

}  // namespace orb::platform
