/*
 * Sleeps for the time asked when pacing is on, and otherwise returns at once.
 */
#include "hosts/posix/posix_timer.h"

#include <errno.h>
#include <time.h>

namespace orb::posix {

void PosixTimer::SleepMicroseconds(long microseconds) {
  if (!paced_ || microseconds <= 0) return;
  timespec wait{microseconds / 1'000'000, (microseconds % 1'000'000) * 1000};
  // nanosleep stores the time left in `wait`, so an interrupted sleep resumes instead of starting
  // over.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace orb::posix
