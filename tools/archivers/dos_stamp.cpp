/*
 * Packs a calendar time into the two DOS words, clamping only the year.
 */
#include "archivers/dos_stamp.h"

namespace orb::archivers {

DosStamp PackDosStamp(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return {.date = (1 << 5) | 1, .time = 0};
  if (year > 2107) {
    return {.date = (127 << 9) | (12 << 5) | 31, .time = (23 << 11) | (59 << 5) | 29};
  }
  // 2026-03-05 14:07:09 gives date 23552 + 96 + 5 = 23653 and time 28672 + 224 + 4 = 28900.
  return {.date = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day),
          .time = static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2))};
}

}  // namespace orb::archivers
