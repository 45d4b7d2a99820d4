#include "run/list_year.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orb {
namespace {

std::string Text(const std::optional<run::ListDate>& date) {
  if (!date) return "none";
  return std::to_string(date->year) + "-" + std::to_string(date->month) + "-" +
         std::to_string(date->day);
}

TEST(HeaderDate, ReadsTheDateOfTheFirstLineAsRealHeadersVaryIt) {
  struct Case {
    const char* line;
    const char* date;
  };
  const Case cases[] = {
      {";A FidoNet Nodelist for Friday, December 31, 2027 -- Day number 365 : 12345\r\n",
       "2027-12-31"},
      {";A FidoNet Nodelist for Friday, December 31, 2027 -- Day number 365 : 12345", "2027-12-31"},
      {";A FidoNet Nodelist for Friday, January 5, 1990 -- Day number 005 : 15510\r\n", "1990-1-5"},
      // Case, blanks and tabs, any weekday text, a month's first three letters.
      {";a fidonet nodelist FOR  friday ,  DECEMBER  31 , 2027 -- day number 365\r\n",
       "2027-12-31"},
      {";A FidoNet Nodelist for\tFri,\tDec 3,\t2027 -- Day number 337 : 00000\n", "2027-12-3"},
      {";A FidoNet Nodelist for Freitag, February 29, 2028\r\n", "2028-2-29"},
      {";A FidoNet Nodelist for Monday, March 6, 2028", "2028-3-6"},
      // The first "for" that a date follows.
      {";A Nodelist for Zone 2 for Friday, December 31, 2027 -- Day number 365\r\n", "2027-12-31"},
      // No date: another form, a month or a day that no calendar has, a year not of four
      // digits, a header on the second line only, or no header at all.
      {"FidoNet Nodelist for Friday, December 31, 2027 -- Day number 365 : 12345\r\n", "none"},
      {" ;A FidoNet Nodelist for Friday, December 31, 2027\r\n", "none"},
      {";A FidoNet Nodelist for Friday, Decembr 31, 2027 -- Day number 365 : 12345\r\n", "none"},
      {";A FidoNet Nodelist for Friday December 31, 2027 -- Day number 365 : 12345\r\n", "none"},
      {";A FidoNet Nodelist for Friday, December 31 2027 -- Day number 365 : 12345\r\n", "none"},
      {";A FidoNet Nodelist for , December 31, 2027\r\n", "none"},
      {";A FidoNet Nodelist for Monday, February 29, 2027\r\n", "none"},
      {";A FidoNet Nodelist for Monday, April 31, 2027\r\n", "none"},
      {";A FidoNet Nodelist for Monday, April 0, 2027\r\n", "none"},
      {";A FidoNet Nodelist for Monday, April 100, 2027\r\n", "none"},
      {";A FidoNet Nodelist for Monday, April 1, 27\r\n", "none"},
      {";A FidoNet Nodelist for Monday, April 1, 20270\r\n", "none"},
      {";A FidoNet Nodelist before Friday, December 31, 2027\r\n", "none"},
      {";A FidoNet Nodelist\r\n;A for Friday, December 31, 2027\r\n", "none"},
      {"nodes of day 365\r\n", "none"},
      {"", "none"},
      {";A", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(run::HeaderDate(c.line)), c.date) << c.line;
}

// A list is an earlier year's when it is dated more than 14 days before the day its number
// names in the clock's year: by its first line, else by when it was last written.
TEST(ListYear, AListDatedMoreThanFourteenDaysBeforeItsDayIsAnEarlierYears) {
  struct Case {
    const char* what;
    std::string first_bytes;
    std::optional<host::DateTime> modified;
    int day_number;
    int clock_year;
    bool earlier;
  };
  const auto header = [](const char* date, const char* number) {
    return std::string(";A FidoNet Nodelist for Friday, ") + date + " -- Day number " + number +
           " : 12345\r\n;S\r\n";
  };
  const auto on = [](int year, int month, int day) {
    return std::optional<host::DateTime>(host::DateTime{year, month, day, 12, 0, 0, 0});
  };
  const std::optional<host::DateTime> never;
  const Case cases[] = {
      // 30 December 2028, day 365 of a leap year: last year's list of 31 December.
      {"last year's day 365", header("December 31, 2027", "365"), never, 365, 2028, true},
      {"this year's day 364", header("December 29, 2028", "364"), never, 364, 2028, false},
      // Day 100 of 2027 is 10 April: a list may be sent up to 14 days ahead.
      {"14 days early", header("March 27, 2027", "100"), never, 100, 2027, false},
      {"15 days early", header("March 26, 2027", "100"), never, 100, 2027, true},
      {"on its day", header("April 10, 2027", "100"), never, 100, 2027, false},
      {"late", header("April 20, 2027", "100"), never, 100, 2027, false},
      // Across New Year: the days are counted, not the years compared.
      {"a week before 5 January", header("December 29, 2026", "005"), never, 5, 2027, false},
      {"16 days before 5 January", header("December 20, 2026", "005"), never, 5, 2027, true},
      // Day 366 of a common year names 1 January of the next.
      {"day 366 of a common year", header("December 31, 2027", "366"), never, 366, 2027, false},
      {"day 366 of a leap year past", header("December 31, 2024", "366"), never, 366, 2027, true},
      // Years far off are before or after every day.
      {"a list of 1990", header("January 5, 1990", "005"), never, 5, 2027, true},
      {"a list of 2099", header("January 5, 2099", "005"), never, 5, 2027, false},
      // The first line wins over the modification time.
      {"an old copy of this year's list", header("December 29, 2028", "364"), on(2027, 1, 4), 364,
       2028, false},
      {"last year's list written again", header("December 31, 2027", "365"), on(2028, 12, 30), 365,
       2028, true},
      // No date in the first line: the modification time counts.
      {"no header, written last year", "nodes\r\n", on(2027, 12, 31), 365, 2028, true},
      {"no header, written yesterday", "nodes\r\n", on(2028, 12, 29), 365, 2028, false},
      {"no header, written 14 days early", "nodes\r\n", on(2028, 12, 16), 365, 2028, false},
      {"no header, written 15 days early", "nodes\r\n", on(2028, 12, 15), 365, 2028, true},
      {"a malformed header, written last year",
       ";A FidoNet Nodelist for Friday, Decembr 31, 2027 -- Day number 365\r\n", on(2027, 12, 31),
       365, 2028, true},
      {"a malformed header, written this week",
       ";A FidoNet Nodelist for Friday, Decembr 31, 2027 -- Day number 365\r\n", on(2028, 12, 28),
       365, 2028, false},
      {"written in 1970", "", on(1970, 1, 1), 365, 2028, true},
      {"written in the far future", "", on(40000, 6, 1), 365, 2028, false},
      // Neither dates it: this year's, as every list was.
      {"no header, no time", "nodes\r\n", never, 365, 2028, false},
      {"a malformed header, no time", ";A FidoNet Nodelist for someday\r\n", never, 365, 2028,
       false},
      {"a time of no calendar", "", on(2027, 13, 1), 365, 2028, false},
  };
  for (const auto& c : cases) {
    int asked = 0;
    const bool earlier = run::IsEarlierYearsList(
        c.first_bytes,
        [&] {
          ++asked;
          return c.modified;
        },
        c.day_number, c.clock_year);
    EXPECT_EQ(earlier, c.earlier) << c.what;
    // The time is asked for only where the first line gives no date.
    EXPECT_EQ(asked, run::HeaderDate(c.first_bytes) ? 0 : 1) << c.what;
  }
}

}  // namespace
}  // namespace orb
