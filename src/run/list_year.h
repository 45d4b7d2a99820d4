// Whether a nodelist is of this year or of an earlier one. Last year's lists of day numbers above
// the one found stay all year, and the search takes the first of this year's days whose number
// matches one of them; a list dated well before the day its number names in this year is an
// earlier year's, and the search and -ZapNL pass it over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "host/host.h"

namespace orb::run {

// Lists are often sent ahead: one made up to this many days before the day its number names is
// still this year's.
inline constexpr std::int32_t DAYS_SENT_AHEAD = 14;

// How much of a list is read for its first line: a header is some 80 characters.
inline constexpr std::size_t HEADER_READ_MAX = 128;

struct ListDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The date in a list's first line, as a real header writes it:
// ";A FidoNet Nodelist for Friday, December 31, 2027 -- Day number 365 : 12345". The line starts
// with ";A"; after the word "for" come a weekday (any word, not checked against the date), a
// comma, the month's English name or its first three letters, the day, a comma and the year in
// four digits. Letters may be of either case, and blanks or tabs of any number stand around the
// words and commas. Nothing for a line of another form or a date that no calendar has. Only the
// first line of `bytes` (up to the first CR or LF) is looked at.
std::optional<ListDate> HeaderDate(std::string_view bytes);

// Whether a list dated `dated` is an earlier year's: more than DAYS_SENT_AHEAD days before the
// date that day `day_number` names in `clock_year` (day 1 is 1 January; day 366 of a common year
// names 1 January of the next).
bool IsEarlierYearsDate(const ListDate& dated, std::int32_t day_number, int clock_year);

// The same by a list's first bytes, or where they give no date, by its modification date, which
// `modification_date` is asked for only then. A list that neither dates is this year's.
bool IsEarlierYearsList(std::string_view first_bytes,
                        const std::function<std::optional<host::DateTime>()>& modification_date,
                        std::int32_t day_number, int clock_year);

enum class ListFound {
  Missing,       // it cannot be opened, as dos::FileExists answers false
  ThisYears,     // the list of that day of this year
  EarlierYears,  // a list of an earlier year, passed over as if it were not there
};

// Opens the list `full_name` of day `day_number` as dos::FileExists does and, when it is there,
// reads its first HEADER_READ_MAX bytes, and its modification date where they give none. Never
// fails: a read that fails gives no date.
ListFound FindList(host::FileServices& files, std::string_view full_name, std::int32_t day_number,
                   int clock_year);

}  // namespace orb::run
