/*
 * Each read takes a fresh local time from Windows; the two battery clock reads convert it through
 * the shared helpers.
 */
#include "hosts/win32/win32_clock.h"

#include "host/battery_clock.h"
#include "hosts/win32/windows_api.h"

namespace orb::win32 {

std::optional<host::DateTime> Win32Clock::Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Milliseconds round down to hundredths: 987 gives 98.
  return host::DateTime{
      now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

std::optional<host::RtcDate> Win32Clock::ReadRtcDate() {
  return host::RtcDateOf(Now());
}

std::optional<host::RtcTime> Win32Clock::ReadRtcTime() {
  return host::RtcTimeOf(Now());
}

}  // namespace orb::win32
