/*
 * Decides whether a nodelist belongs to the clock's year, from the date in its first line or,
 * failing that, its modification date. FindList opens the list and reads its first bytes,
 * IsEarlierYearsList picks the date to go by, and IsEarlierYearsDate compares it with the day that
 * the list's number names. HeaderDate tries a DateReader after each "for" in the line until one
 * yields a date. Where nothing gives a date, the list counts as this year's.
 */
#include "run/list_year.h"

#include <array>
#include <string>

#include "dos/calendar.h"
#include "dos/dos_names.h"
#include "dos/probes.h"

namespace orb::run {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {
    "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
    "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the header's date from `line` at `at` on.
class DateReader {
 public:
  explicit DateReader(std::string_view line, std::size_t at) : line_(line), at_(at) {}

  // The steps run in the order of the text, each starting where the one before left `at_`; the
  // first that does not fit ends the reading. What follows the year is not looked at.
  std::optional<ListDate> Date() {
    Blanks();
    if (Letters().empty()) return std::nullopt;  // the weekday
    if (!Comma()) return std::nullopt;
    const int month = Month(Letters());
    if (month == 0) return std::nullopt;
    Blanks();
    const std::string_view day = Digits();
    // The length limits here and on the year also keep std::stoi in range. A year of five digits
    // is refused whole, not cut to four.
    if (day.empty() || day.size() > 2 || !Comma()) return std::nullopt;
    const std::string_view year = Digits();
    if (year.size() != 4) return std::nullopt;
    ListDate date{std::stoi(std::string(year)), month, std::stoi(std::string(day))};
    if (date.day < 1 || date.day > DaysIn(date.month, date.year)) return std::nullopt;
    return date;
  }

 private:
  static int Month(std::string_view name) {
    const std::string upper = dos::UpperCase(name);
    for (std::size_t m = 0; m < kMonths.size(); ++m) {
      // Only the full name or exactly three letters match: "SEP" and "SEPTEMBER" give 9, "SEPT"
      // gives 0, which stands for no month.
      if (upper == kMonths[m] || upper == kMonths[m].substr(0, 3)) return static_cast<int>(m) + 1;
    }
    return 0;
  }
  static int DaysIn(int month, int year) {
    const auto at = static_cast<std::size_t>(month);
    // The length is the distance to the next month's start. The table is indexed by month from 1,
    // and December takes 365 as its end instead of an entry for a month 13.
    const std::int32_t next = month == 12 ? 365 : dos::MONTH_START_DAYS[at + 1];
    return next - dos::MONTH_START_DAYS[at] +
           (month == 2 ? dos::IsLeapYear(static_cast<std::int16_t>(year)) : 0);
  }
  void Blanks() {
    while (at_ < line_.size() && IsBlank(line_[at_])) ++at_;
  }
  // A comma with the blanks around it.
  bool Comma() {
    Blanks();
    if (at_ >= line_.size() || line_[at_] != ',') return false;
    ++at_;
    Blanks();
    return true;
  }
  // Takes the longest run of characters that `is` accepts, perhaps none, and leaves `at_` on the
  // first one it refuses. Callers must check for an empty result.
  template <class Is>
  std::string_view Run(Is is) {
    const std::size_t start = at_;
    while (at_ < line_.size() && is(line_[at_])) ++at_;
    return line_.substr(start, at_ - start);
  }
  std::string_view Letters() { return Run(IsLetter); }
  std::string_view Digits() { return Run(IsDigit); }

  std::string_view line_;
  std::size_t at_;
};

// Days since 1 January 1899, by the calendar; for the years beside the clock's only, as a date two
// or more years off it is before or after every day a number names and is never counted.
std::int32_t CountOf(const ListDate& date) {
  return dos::DayCount(static_cast<std::int16_t>(date.month), static_cast<std::int16_t>(date.day),
                       static_cast<std::int16_t>(date.year));
}

}  // namespace

std::optional<ListDate> HeaderDate(std::string_view bytes) {
  const std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
  if (line.size() < 2 || line[0] != ';' || (line[1] != 'A' && line[1] != 'a')) return std::nullopt;
  // Positions found in `upper` are used in `line` below, which holds only while both have the same
  // length.
  const std::string upper = dos::UpperCase(line);
  // The first "for" that a date follows: the title before it may hold one too.
  for (std::size_t at = upper.find("FOR", 2); at != std::string::npos;
       at = upper.find("FOR", at + 1)) {
    const std::size_t after = at + 3;
    // The search starts at 2, so `at - 1` is always inside the line. Blanks on both sides are
    // required, so the "for" in "format" does not count.
    if (!IsBlank(upper[at - 1]) || after >= upper.size() || !IsBlank(upper[after])) continue;
    if (const std::optional<ListDate> date = DateReader(line, after).Date()) return date;
  }
  return std::nullopt;
}

bool IsEarlierYearsDate(const ListDate& dated, std::int32_t day_number, int clock_year) {
  // Every day a number names lies in the clock's year or on 1 January of the next.
  if (dated.year < clock_year - 1) return true;
  // With the check above, this keeps the years passed to CountOf within one of the clock's.
  if (dated.year > clock_year + 1) return false;
  // For day 10 of 2028 this is 10 January 2028: a list dated 27 December 2027 is 14 days older and
  // still this year's, one dated 26 December is 15 days older and an earlier year's. A list dated
  // after the named day gives a negative difference, so false.
  const std::int32_t named =
      dos::DayCount(1, 1, static_cast<std::int16_t>(clock_year)) + day_number - 1;
  return named - CountOf(dated) > DAYS_SENT_AHEAD;
}

bool IsEarlierYearsList(std::string_view first_bytes,
                        const std::function<std::optional<host::DateTime>()>& modification_date,
                        std::int32_t day_number, int clock_year) {
  if (const std::optional<ListDate> header = HeaderDate(first_bytes)) {
    return IsEarlierYearsDate(*header, day_number, clock_year);
  }
  const std::optional<host::DateTime> modified = modification_date();
  // A month or day out of range counts as no date. The answer false then makes the list this
  // year's, which ZapNL may delete.
  if (!modified || modified->month < 1 || modified->month > 12 || modified->day < 1 ||
      modified->day > 31) {
    return false;
  }
  return IsEarlierYearsDate({modified->year, modified->month, modified->day}, day_number,
                            clock_year);
}

ListFound FindList(host::FileServices& files, std::string_view full_name, std::int32_t day_number,
                   int clock_year) {
  bool earlier = false;
  const bool opened = dos::ExamineFile(files, full_name, [&](host::FileHandle file) {
    std::array<char, HEADER_READ_MAX> buffer{};
    const host::DosResult<std::size_t> read = files.Read(file, buffer);
    // Only the bytes read are looked at. A failed read leaves an empty view, which has no header
    // date, so the modification date decides.
    const std::string_view first_bytes(buffer.data(), read.ok() ? read.value : 0);
    earlier = IsEarlierYearsList(
        first_bytes, [&] { return files.ModificationDate(file); }, day_number, clock_year);
  });
  if (!opened) return ListFound::Missing;
  return earlier ? ListFound::EarlierYears : ListFound::ThisYears;
}

}  // namespace orb::run
