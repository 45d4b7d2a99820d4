// A file's time as DOS keeps it in a directory entry, and as ZIP and ARC entries keep it: a date
// word and a time word, to two seconds.
#pragma once

#include <cstdint>

namespace orb::archivers {

struct DosStamp {
  std::uint16_t date = 0;  // bits 15-9 the year less 1980, 8-5 the month, 4-0 the day
  std::uint16_t time = 0;  // bits 15-11 the hour, 10-5 the minute, 4-0 the seconds halved

  // The two words as one number, which grows with the time.
  std::uint32_t Ordinal() const { return (std::uint32_t{date} << 16) | time; }
  friend bool operator==(const DosStamp&, const DosStamp&) = default;
};

// A local time (year as 2026, month 1-12) as DOS writes it: odd seconds go down to the even one,
// a time before 1980 becomes the first moment of 1980 and one after 2107 the last of 2107.
DosStamp PackDosStamp(int year, int month, int day, int hour, int minute, int second);

}  // namespace orb::archivers
