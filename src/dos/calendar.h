// Today's date from the battery-backed clock, and day counts for the day of the year.
#pragma once

#include <array>
#include <cstdint>

#include "dos/traps.h"
#include "host/host.h"

namespace orb::dos {

// Days before each month of a common year; index 0 is unused so months index it directly.
inline constexpr std::array<std::int32_t, 13> MONTH_START_DAYS = {0,   0,   31,  59,  90,  120, 151,
                                                                  181, 212, 243, 273, 304, 334};
inline constexpr std::int16_t DAY_COUNT_BASE_YEAR = 1899;

struct ClockDate {
  std::int16_t month = 0;
  std::int16_t day = 0;
  std::int16_t year = 0;
  bool clock_stopped = false;
};

struct ClockTime {
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  std::int16_t second = 0;
  bool clock_stopped = false;
};

// High nibble times 10 plus low nibble; digits above 9 are taken as they are.
std::int16_t FromBcd(std::uint8_t value);

// The years a DOS clock holds: its date services take no other.
inline constexpr int FIRST_CLOCK_YEAR = 1980;
inline constexpr int LAST_CLOCK_YEAR = 2099;

// The readings of the host clock. One the host could not make, or of a year outside the DOS
// clock's, is a failure no trap takes ("Device I/O error"): the run never goes on with a date
// that the clock did not show.
ClockDate ReadClockDate(host::Clock& clock, TrapDispatcher& traps);
ClockTime ReadClockTime(host::Clock& clock, TrapDispatcher& traps);
host::DateTime ReadDateTime(host::Clock& clock, TrapDispatcher& traps);

// 1 for a leap year, else 0; the year is taken as an unsigned 16-bit number.
int IsLeapYear(std::int16_t year);

// Days since 1 January 1899. A year below 100 is taken as 19xx.
std::int32_t DayCount(std::int16_t month, std::int16_t day, std::int16_t year);

// 1 on 1 January up to 365, or 366 in a leap year.
std::int32_t DayNumber(std::int16_t month, std::int16_t day, std::int16_t year);

}  // namespace orb::dos
