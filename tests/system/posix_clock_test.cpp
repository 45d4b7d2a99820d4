#include "hosts/posix/posix_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace orb {
namespace {

// Sets TZ for the test, and puts the old one back after it.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

std::string Text(const std::optional<host::DateTime>& t) {
  if (!t) return "nothing";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d", t->year, t->month, t->day,
                t->hour, t->minute, t->second, t->hundredths);
  return text;
}

constexpr bool kTime64 = sizeof(std::time_t) >= 8;

// A clock past the 32-bit range of seconds is its date with 64-bit time, and no date at all with
// a 32-bit time type: never 1969, which is where a wrapped or unchecked reading lands.
TEST(PosixClock, AReadingIsItsLocalTimeOrNothing) {
  const TimeZone utc("UTC");
  struct Case {
    std::int64_t seconds;
    std::int64_t nanoseconds;
    std::string expected;
  };
  constexpr std::int64_t k2038 = std::int64_t{1} << 31;  // 2038-01-19 03:14:08
  const Case cases[] = {
      {0, 0, "1970-01-01 00:00:00.00"},
      {-1, 0, "1969-12-31 23:59:59.00"},  // a time like any other here; the system refuses it
      {799'482'600, 999'999'999, "1995-05-03 06:30:00.99"},
      {k2038 - 1, 0, "2038-01-19 03:14:07.00"},
      {k2038, 10'000'000, kTime64 ? "2038-01-19 03:14:08.01" : "nothing"},
      {2'148'616'800 - 1, 0, kTime64 ? "2038-02-01 05:59:59.00" : "nothing"},
      {4'102'444'800, 0, kTime64 ? "2100-01-01 00:00:00.00" : "nothing"},
      {std::numeric_limits<std::int64_t>::max(), 0, "nothing"},  // no year of an int
      {std::numeric_limits<std::int64_t>::min(), 0, "nothing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(posix::LocalDateTime(c.seconds, c.nanoseconds)), c.expected) << c.seconds;
  }
}

TEST(PosixClock, ReadsTheLocalTimeOfTheZone) {
  const TimeZone zone("EST5EDT");
  EXPECT_EQ(Text(posix::LocalDateTime(799'482'600, 0)), "1995-05-03 02:30:00.00");
  posix::PosixClock clock;
  const std::optional<host::DateTime> now = clock.Now();
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(now->year, posix::LocalDateTime(std::time(nullptr), 0).value().year);
}

}  // namespace
}  // namespace orb
