// The year of a nodelist by its first bytes: the first two bytes give the day number less one
// (high byte first, taken modulo 366), the third the clock's year past 1980 (modulo 120), the
// rest are the list's first bytes. Only the first
// line is read; a date it gives is one that a calendar has; the modification time is asked for
// only where the line gives no date; a list of an earlier year's is one for every later day too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz_check.h"
#include "run/list_year.h"

namespace {

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int month, int year) {
  constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kLengths[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int day_number = (data[0] * 256 + data[1]) % 366 + 1;
  const int clock_year = 1980 + data[2] % 120;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);

  const std::optional<orb::run::ListDate> date = orb::run::HeaderDate(bytes);
  const std::optional<orb::run::ListDate> of_line =
      orb::run::HeaderDate(bytes.substr(0, bytes.find_first_of("\r\n")));
  FUZZ_CHECK(date.has_value() == of_line.has_value());
  if (date) {
    FUZZ_CHECK(date->year == of_line->year && date->month == of_line->month &&
               date->day == of_line->day);
    FUZZ_CHECK(date->year >= 0 && date->year <= 9999);
    FUZZ_CHECK(date->month >= 1 && date->month <= 12);
    FUZZ_CHECK(date->day >= 1 && date->day <= DaysIn(date->month, date->year));
  }

  int asked = 0;
  const bool earlier = orb::run::IsEarlierYearsList(
      bytes,
      [&asked] {
        ++asked;
        return std::optional<orb::host::DateTime>();
      },
      day_number, clock_year);
  FUZZ_CHECK(asked == (date ? 0 : 1));
  if (!date) {
    FUZZ_CHECK(!earlier);  // neither the line nor a time dates it
    return 0;
  }
  FUZZ_CHECK(earlier == orb::run::IsEarlierYearsDate(*date, day_number, clock_year));
  if (earlier && day_number < 366) {
    FUZZ_CHECK(orb::run::IsEarlierYearsDate(*date, day_number + 1, clock_year));
  }
  return 0;
}
