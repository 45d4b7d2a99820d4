#pragma once

#include "host/host.h"

namespace orb::posix {

// Waits only where someone watches: the steps of an effect drawn on a terminal take their real
// time, while a transcript (output to a file or a pipe) shows the final rows alone, so pacing it
// would only make the run slower.
class PosixTimer final : public host::Timer {
 public:
  explicit PosixTimer(bool paced) : paced_(paced) {}
  void SleepMicroseconds(long microseconds) override;

 private:
  bool paced_;
};

}  // namespace orb::posix
