#include "hosts/posix/file_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace orb::posix {

LockWait LockExclusively(int fd, int wait_milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_milliseconds);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockWait::Taken;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockWait::Failed;
    if (Clock::now() >= deadline) return LockWait::Busy;
    // A holder is a run or a hand-off of its own pace; a short pause costs nothing beside it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace orb::posix
