/*
 * Waits by Sleep: 1 microsecond becomes 1 ms, 1001 become 2, none returns at once.
 */
#include "hosts/win32/win32_timer.h"

#include "hosts/win32/windows_api.h"

namespace orb::win32 {

void Win32Timer::SleepMicroseconds(long microseconds) {
  if (microseconds <= 0) return;
  Sleep(static_cast<DWORD>((microseconds + 999) / 1000));
}

}  // namespace orb::win32
