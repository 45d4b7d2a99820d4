#include "dos/calendar.h"

#include <optional>
#include <string>

#include "dos/failures.h"

namespace orb::dos {

namespace {

bool IsClockYear(int year) {
  return year >= FIRST_CLOCK_YEAR && year <= LAST_CLOCK_YEAR;
}

std::string TwoDigits(int value) {
  return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value);
}

// "the system clock reads 1970-01-01 00:00:05, outside the years 1980-2099": what the
// diagnostic line says of a reading that stopped the run, the time left out where the reading
// has none.
std::string ClockCause(const std::optional<host::DateTime>& read, bool with_time) {
  if (!read || IsClockYear(read->year)) return "the system clock could not be read";
  std::string date =
      std::to_string(read->year) + "-" + TwoDigits(read->month) + "-" + TwoDigits(read->day);
  if (with_time) {
    date +=
        " " + TwoDigits(read->hour) + ":" + TwoDigits(read->minute) + ":" + TwoDigits(read->second);
  }
  return "the system clock reads " + date + ", outside the years " +
         std::to_string(FIRST_CLOCK_YEAR) + "-" + std::to_string(LAST_CLOCK_YEAR);
}

// A reading the host could not make says what the operating system's clock reads instead,
// where it reads anything.
template <class Reading>
Reading Taken(const std::optional<Reading>& reading, host::Clock& clock, TrapDispatcher& traps) {
  if (!reading) traps.Fail(DEVICE_IO_ERROR, ClockCause(clock.Now(), true));
  return *reading;
}

}  // namespace

std::int16_t FromBcd(std::uint8_t value) {
  // 0x59 gives 5 * 10 + 9 = 59.
  return static_cast<std::int16_t>((value >> 4) * 10 + (value & 0x0F));
}

ClockDate ReadClockDate(host::Clock& clock, TrapDispatcher& traps) {
  const host::RtcDate rtc = Taken(clock.ReadRtcDate(), clock, traps);
  ClockDate date;
  date.clock_stopped = rtc.stopped;
  date.month = FromBcd(rtc.month);
  date.day = FromBcd(rtc.day);
  // Any century byte but 19h counts as the 2000s.
  date.year = static_cast<std::int16_t>(FromBcd(rtc.year) + 1900 + (rtc.century == 0x19 ? 0 : 100));
  if (!IsClockYear(date.year)) {
    traps.Fail(DEVICE_IO_ERROR, ClockCause(host::DateTime{date.year, date.month, date.day}, false));
  }
  return date;
}

ClockTime ReadClockTime(host::Clock& clock, TrapDispatcher& traps) {
  const host::RtcTime rtc = Taken(clock.ReadRtcTime(), clock, traps);
  return ClockTime{FromBcd(rtc.hour), FromBcd(rtc.minute), FromBcd(rtc.second), rtc.stopped};
}

host::DateTime ReadDateTime(host::Clock& clock, TrapDispatcher& traps) {
  const host::DateTime now = Taken(clock.Now(), clock, traps);
  if (!IsClockYear(now.year)) traps.Fail(DEVICE_IO_ERROR, ClockCause(now, true));
  return now;
}

int IsLeapYear(std::int16_t year) {
  const auto y = static_cast<std::uint16_t>(year);
  if (y % 400 == 0) return 1;
  if (y % 4 != 0) return 0;
  if (y % 100 != 0) return 1;
  return 0;
}

std::int32_t DayCount(std::int16_t month, std::int16_t day, std::int16_t year) {
  const int m = month & 0x0F;
  // The clock gives months 1-12 only; 0 counts no days before it and 13-15 a whole year.
  std::int32_t count = m == 0 ? 0 : (m > 12 ? 365 : MONTH_START_DAYS[static_cast<std::size_t>(m)]);
  // The mask keeps the day within 0 to 31, so day 0 adds 31.
  count += (day - 1) & 0x1F;
  if (year < 100) year = static_cast<std::int16_t>(year + 1900);
  // The leap day counts from March on: 1 March 2024 is 59 + 1 days after 1 January, so its day
  // number is 61.
  if (IsLeapYear(year) == 1 && m > 2) count += 1;
  // Only full years before this one are added; 1899 itself adds none.
  for (std::int32_t y = year - 1; y >= DAY_COUNT_BASE_YEAR; --y) {
    count += 365 + IsLeapYear(static_cast<std::int16_t>(y));
  }
  return count;
}

std::int32_t DayNumber(std::int16_t month, std::int16_t day, std::int16_t year) {
  return DayCount(month, day, year) - DayCount(1, 1, year) + 1;
}

}  // namespace orb::dos
