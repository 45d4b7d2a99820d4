// The advisory lock that orb and orbmaint-run take on the hand-off's lock file: flock, which the
// system lets go when the holder ends, however it ends, so that a killed holder never blocks the
// next morning.
#pragma once

namespace orb::posix {

enum class LockWait { Taken, Busy, Failed };

// Takes the exclusive lock of the open file `fd`, asking again every few milliseconds while
// another process holds it, for at most `wait_milliseconds`. On Failed, errno says why.
LockWait LockExclusively(int fd, int wait_milliseconds);

}  // namespace orb::posix
