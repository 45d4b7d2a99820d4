#include "log/activity_log.h"

#include <cstdio>

#include "dos/calendar.h"

namespace orb::log {

namespace {

std::string TwoDigits(int value) {
  // Twelve characters hold any 32-bit int: "-2147483648" and its terminating zero.
  char text[12];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

int DaysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The clock gives months 1-12 only; any other month is taken as long as the longest.
  if (month < 1 || month > 12) return 31;
  if (month == 2) return 28 + dos::IsLeapYear(static_cast<std::int16_t>(year));
  return kDays[month - 1];
}

}  // namespace

host::DateTime RoundToSecond(host::DateTime t) {
  const bool up = t.hundredths >= 50;
  t.hundredths = 0;
  if (!up) return t;
  if (++t.second < 60) return t;
  t.second = 0;
  if (++t.minute < 60) return t;
  t.minute = 0;
  if (++t.hour < 24) return t;
  t.hour = 0;
  if (++t.day <= DaysInMonth(t.month, t.year)) return t;
  t.day = 1;
  if (++t.month <= 12) return t;
  t.month = 1;
  ++t.year;
  return t;
}

std::string LogDate(const host::DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
  return text;
}

std::string LogTime(const host::DateTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

void ActivityLog::WriteLine(std::string line) {
  line += "\r\n";
  // One write per line, so lines of runs that overlap never interleave.
  files_.Write(file_, line);
}

void ActivityLog::LogOpen(std::string_view program_directory, std::string_view command_tail) {
  active_ = true;
  // The clock first: a run whose clock fails leaves no part of a block.
  const host::DateTime now = RoundToSecond(dos::ReadDateTime(clock_, files_.traps()));
  file_ = files_.OpenAppend(std::string(program_directory) + "ORB.LOG");
  // The run writes in the log's folder, so what a killed save left there goes now, not only at
  // the next save in it.
  files_.host().RemoveStaleTemporaries(program_directory);
  WriteLine("");
  WriteLine("==[Begin ORB]== " + LogDate(now) + " " + LogTime(now));
  LogLine(" ORB Command Line Options: " + std::string(command_tail));
}

void ActivityLog::LogLine(std::string_view text) {
  if (!active_) return;
  WriteLine(LogTime(RoundToSecond(dos::ReadDateTime(clock_, files_.traps()))) + std::string(text));
}

void ActivityLog::LogClose() {
  if (!active_) return;
  const host::DateTime now = RoundToSecond(dos::ReadDateTime(clock_, files_.traps()));
  WriteLine("==[End ORB]== " + LogDate(now) + " " + LogTime(now));
}

}  // namespace orb::log
