/*
 * Answers date and time requests from Windows' local time, read afresh for each call.
 */
#include "host/win32/win32_clock.h"

#include "host/win32/windows_api.h"

namespace orb::platform {

namespace {

// Tens go into the high four bits and ones into the low: 59 becomes 0x59. Values must be 0 to 99.
std::uint8_t ToBcd(int value) {
  return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
}

}  // namespace

DateTime Win32Clock::Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return DateTime{
      now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

RtcDate Win32Clock::ReadRtcDate() {
  const DateTime now = Now();
  // Century and year are separate bytes: 2024 gives 0x20 and 0x24.
  return RtcDate{ToBcd(now.year / 100 % 100), ToBcd(now.year % 100), ToBcd(now.month),
                 ToBcd(now.day), false};
}

RtcTime Win32Clock::ReadRtcTime() {
  const DateTime now = Now();
  return RtcTime{ToBcd(now.hour), ToBcd(now.minute), ToBcd(now.second), false};
}

}  // namespace orb::platform
