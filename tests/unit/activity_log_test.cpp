/*
 * Checks the activity log byte for byte, using a fake clock and an in-memory folder in place of
 * the host. The text passes from ActivityLog through DosFiles into ORB.LOG, which the fixture
 * reads back whole. The last test leaves files aside and checks the rounding that decides which
 * second and date are printed.
 */
#include "log/activity_log.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace orb {
namespace {

using host::DateTime;

// Declaration order matters: files is built from fake and traps, and log from files and the fake
// clock.
struct LogFixture {
  testing::FakeHost fake;
  dos::TrapDispatcher traps{[](const dos::Failure&) {}};
  dos::DosFiles files{fake.files, traps};
  log::ActivityLog log{files, fake.clock};
  std::string Bytes() { return fake.folder.Read("ORB.LOG"); }
};

TEST(ActivityLog, WritesTheBlockOfACleanRun) {
  LogFixture f;
  // One reading for each of the six stamped lines, in order. The third, at 0.49 s, still prints
  // 06:30:00; the fourth, at 0.50 s, prints 06:30:01.
  f.fake.clock.upcoming = {{1995, 5, 3, 6, 30, 0, 10}, {1995, 5, 3, 6, 30, 0, 20},
                           {1995, 5, 3, 6, 30, 0, 49}, {1995, 5, 3, 6, 30, 0, 50},
                           {1995, 5, 3, 6, 30, 7, 0},  {1995, 5, 3, 6, 30, 7, 0}};
  f.log.LogOpen("D:\\", "-LOG");
  f.log.LogLine(" Searching For: NODELIST");
  f.log.LogLine(" Running: PKZIP");
  f.log.LogLine(" Creating: ZUZirod.UDO");
  f.log.LogClose();
  EXPECT_EQ(f.Bytes(),
            "\r\n"
            "==[Begin ORB]== 05-03-1995 06:30:00\r\n"
            "06:30:00 ORB Command Line Options: -LOG\r\n"
            "06:30:00 Searching For: NODELIST\r\n"
            "06:30:01 Running: PKZIP\r\n"
            "06:30:07 Creating: ZUZirod.UDO\r\n"
            "==[End ORB]== 05-03-1995 06:30:07\r\n");
}

TEST(ActivityLog, AppendsAfterTheLastByteAndKeepsCodePageBytes) {
  LogFixture f;
  // The old text has no line end, so the CR LF that opens a block finishes its line; in a new file
  // the same two bytes give an empty first line.
  f.fake.folder.Put("ORB.LOG", "old");
  f.log.LogOpen("D:\\", "-LOG -CONFIG: ");
  f.log.LogLine(" \xFE Invalid Usage Of -Config:<FileName>!");
  EXPECT_EQ(f.Bytes(),
            "old\r\n"
            "==[Begin ORB]== 05-03-1995 06:30:00\r\n"
            "06:30:00 ORB Command Line Options: -LOG -CONFIG: \r\n"
            "06:30:00 \xFE Invalid Usage Of -Config:<FileName>!\r\n");
}

TEST(ActivityLog, WritesNothingWhenNotOpened) {
  LogFixture f;
  f.log.LogLine(" Searching For: NODELIST");
  f.log.LogClose();
  EXPECT_FALSE(f.log.active());
  EXPECT_TRUE(f.fake.folder.Snapshot().empty());
}

TEST(ActivityLog, RoundsToTheNearestSecondWithCarries) {
  struct Case {
    host::DateTime time;
    const char* date;
    const char* clock;
  };
  // Halves round up and the carry runs through to the year: 1996-02-28 23:59:59.50 passes 60
  // seconds, 60 minutes and 24 hours to reach the 29th, while 1995 goes on to March 1.
  const Case cases[] = {
      {{1995, 5, 3, 6, 30, 0, 49}, "05-03-1995", "06:30:00"},
      {{1995, 5, 3, 6, 30, 0, 50}, "05-03-1995", "06:30:01"},
      {{1995, 5, 3, 6, 59, 59, 99}, "05-03-1995", "07:00:00"},
      {{1996, 2, 28, 23, 59, 59, 50}, "02-29-1996", "00:00:00"},
      {{1995, 2, 28, 23, 59, 59, 50}, "03-01-1995", "00:00:00"},
      {{1999, 12, 31, 23, 59, 59, 75}, "01-01-2000", "00:00:00"},
      // A month the clock never gives is as long as the longest.
      {{1995, 0, 30, 23, 59, 59, 50}, "00-31-1995", "00:00:00"},
      {{1995, 0, 31, 23, 59, 59, 50}, "01-01-1995", "00:00:00"},
      {{1995, 14, 28, 23, 59, 59, 50}, "14-29-1995", "00:00:00"},
      {{1995, 13, 31, 23, 59, 59, 50}, "01-01-1996", "00:00:00"},
  };
  for (const auto& c : cases) {
    const host::DateTime rounded = log::RoundToSecond(c.time);
    EXPECT_EQ(log::LogDate(rounded), c.date) << log::LogDate(c.time);
    EXPECT_EQ(log::LogTime(rounded), c.clock) << log::LogDate(c.time);
  }
}

}  // namespace
}  // namespace orb
