#include "dos/calendar.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "dos/failures.h"

namespace orb {
namespace {

TEST(DayCount, CountsDaysFromFirstJanuary1899) {
  struct Case {
    std::int16_t month, day, year;
    std::int32_t count;
  };
  const Case cases[] = {
      {1, 1, 1899, 0},     {1, 1, 1900, 365},   {1, 1, 1995, 35063}, {1, 1, 1996, 35428},
      {3, 1, 1996, 35488}, {1, 1, 2000, 36889}, {1, 1, 2079, 65744}, {7, 4, 95, 35247},
      {7, 4, 1995, 35247}, {12, 31, 1899, 364},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos::DayCount(c.month, c.day, c.year), c.count)
        << c.month << "/" << c.day << "/" << c.year;
  }
  // The count outgrows 16 bits between these two New Year's Days.
  EXPECT_LE(dos::DayCount(1, 1, 2078), 65535);
  EXPECT_GT(dos::DayCount(1, 1, 2079), 65535);
}

// Only the low four bits of the month count. The clock never gives the others: month 0 counts
// no days before it, like January, and 13-15 a whole year, leap day included.
TEST(DayCount, AMonthOutsideTheYearCountsNoneOrAllOfIt) {
  constexpr std::int16_t kYears[] = {1899, 1995, 1996, 2000, 2100};
  constexpr std::int16_t kDays[] = {1, 17, 31};
  constexpr std::int16_t kMonthsPastDecember[] = {13, 14, 15};
  for (const std::int16_t year : kYears) {
    for (const std::int16_t day : kDays) {
      SCOPED_TRACE(::testing::Message() << "day " << day << " of " << year);
      const std::int32_t january = dos::DayCount(1, day, year);
      const std::int32_t next_january = dos::DayCount(1, day, static_cast<std::int16_t>(year + 1));
      EXPECT_EQ(dos::DayCount(0, day, year), january);
      EXPECT_EQ(dos::DayCount(12, day, year), january + 334 + dos::IsLeapYear(year));
      for (const std::int16_t month : kMonthsPastDecember) {
        EXPECT_EQ(dos::DayCount(month, day, year), next_january) << month;
      }
      EXPECT_EQ(dos::DayCount(0x1D, day, year), next_january);  // 13 in the low bits
      EXPECT_EQ(dos::DayCount(0x11, day, year), january);       // 1 in the low bits
    }
  }
}

TEST(DayNumber, RunsFromOneToTheLengthOfTheYear) {
  struct Case {
    std::int16_t month, day, year;
    std::int32_t number;
  };
  const Case cases[] = {
      {1, 1, 1995, 1},     {2, 29, 1996, 60},   {3, 1, 1996, 61}, {3, 1, 1995, 60},
      {12, 31, 1996, 366}, {12, 31, 1995, 365}, {3, 1, 2000, 61}, {3, 1, 2100, 60},
      {12, 22, 2026, 356}, {12, 31, 2024, 366},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos::DayNumber(c.month, c.day, c.year), c.number)
        << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST(IsLeapYear, FollowsTheCenturyRule) {
  EXPECT_EQ(dos::IsLeapYear(1996), 1);
  EXPECT_EQ(dos::IsLeapYear(1995), 0);
  EXPECT_EQ(dos::IsLeapYear(2000), 1);
  EXPECT_EQ(dos::IsLeapYear(1900), 0);
  EXPECT_EQ(dos::IsLeapYear(2100), 0);
  EXPECT_EQ(dos::IsLeapYear(2400), 1);
}

class FixedRtc final : public host::Clock {
 public:
  std::optional<host::RtcDate> date;
  std::optional<host::RtcTime> time;
  std::optional<host::DateTime> now;
  std::optional<host::RtcDate> ReadRtcDate() override { return date; }
  std::optional<host::RtcTime> ReadRtcTime() override { return time; }
  std::optional<host::DateTime> Now() override { return now; }
};

// A dispatcher whose fatal stop records the failure, with a trap armed that must not take it.
struct RecordedStops {
  std::vector<int> failures;
  dos::TrapDispatcher traps{
      [this](const dos::Failure& failure) { failures.push_back(failure.number); }};
  RecordedStops() {
    traps.SetHandler(dos::Trap::Configuration,
                     [](const dos::Failure&) { ADD_FAILURE() << "trapped"; });
    traps.Arm(dos::Trap::Configuration);
  }
};

TEST(ReadClockDate, DecodesTheBcdBytes) {
  FixedRtc rtc;
  RecordedStops stops;
  rtc.date = {0x20, 0x03, 0x12, 0x31, false};
  dos::ClockDate date = dos::ReadClockDate(rtc, stops.traps);
  EXPECT_EQ(date.month, 12);
  EXPECT_EQ(date.day, 31);
  EXPECT_EQ(date.year, 2003);
  EXPECT_FALSE(date.clock_stopped);

  rtc.date = {0x19, 0x95, 0x05, 0x03, true};
  date = dos::ReadClockDate(rtc, stops.traps);
  EXPECT_EQ(date.year, 1995);
  EXPECT_EQ(date.month, 5);
  EXPECT_TRUE(date.clock_stopped);  // the values come through all the same
  EXPECT_EQ(date.day, 3);

  rtc.date = {0x21, 0x26, 0x1A, 0x22, false};  // any century but 19h is the 2000s; no digit check
  date = dos::ReadClockDate(rtc, stops.traps);
  EXPECT_EQ(date.year, 2026);
  EXPECT_EQ(date.month, 20);

  rtc.time = {0x23, 0x59, 0x07, false};
  const dos::ClockTime time = dos::ReadClockTime(rtc, stops.traps);
  EXPECT_EQ(time.hour, 23);
  EXPECT_EQ(time.minute, 59);
  EXPECT_EQ(time.second, 7);
  EXPECT_TRUE(stops.failures.empty());
}

// Runs `read`; true when it stopped the program, with "Device I/O error" and no trap taking it.
template <class Read>
bool Stops(Read read) {
  RecordedStops stops;
  bool ended = false;
  try {
    read(stops.traps);
  } catch (const dos::ProgramEnd&) {
    ended = true;
  }
  EXPECT_EQ(stops.failures, ended ? std::vector<int>{dos::DEVICE_IO_ERROR} : std::vector<int>{});
  return ended;
}

// A reading that the host could not make, or of a year no DOS clock holds (the 1969 of a clock
// read wrong among them), stops the program with "Device I/O error" whatever trap is armed.
TEST(ReadClock, AFailedReadingOrAYearOutsideTheClocksStopsTheProgram) {
  const std::pair<std::optional<host::DateTime>, bool> times[] = {
      {host::DateTime{1980, 1, 1}, false},   {host::DateTime{2038, 2, 1}, false},
      {host::DateTime{2099, 12, 31}, false}, {std::nullopt, true},
      {host::DateTime{1969, 12, 31}, true},  {host::DateTime{1979, 12, 31}, true},
      {host::DateTime{2100, 1, 1}, true},
  };
  for (const auto& [now, stops] : times) {
    FixedRtc rtc;
    rtc.now = now;
    EXPECT_EQ(Stops([&](dos::TrapDispatcher& traps) {
                const int year = dos::ReadDateTime(rtc, traps).year;
                EXPECT_EQ(year, now.value().year);
              }),
              stops)
        << (now ? now->year : 0);
  }
  // The battery clock holds the years 1900 to 2099 only.
  const std::pair<std::optional<host::RtcDate>, bool> dates[] = {
      {host::RtcDate{0x19, 0x80, 0x01, 0x01, false}, false},
      {host::RtcDate{0x20, 0x38, 0x02, 0x01, false}, false},
      {host::RtcDate{0x20, 0x99, 0x12, 0x31, false}, false},
      {std::nullopt, true},
      {host::RtcDate{0x19, 0x69, 0x12, 0x31, false}, true},
      {host::RtcDate{0x19, 0x79, 0x12, 0x31, false}, true},
  };
  for (const auto& [date, stops] : dates) {
    FixedRtc rtc;
    rtc.date = date;
    EXPECT_EQ(Stops([&](dos::TrapDispatcher& traps) { dos::ReadClockDate(rtc, traps); }), stops)
        << (date ? int{date->year} : -1);
  }
  FixedRtc unread;
  EXPECT_TRUE(Stops([&](dos::TrapDispatcher& traps) { dos::ReadClockTime(unread, traps); }));
}

}  // namespace
}  // namespace orb
