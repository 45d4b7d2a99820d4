// The date a started program sees: libfaketime loaded into it with a fixed local time. The
// library is loaded directly rather than through the faketime wrapper; the state it shares
// between processes is the test process's own (tests/e2e/shared_fake_clock.cpp), since left to
// itself it keeps a semaphore and shared memory per process id in /dev/shm, leaves them when the
// process is killed, and then fails a later start that gets the same process id.
#pragma once

#include <filesystem>
#include <string>

namespace orb::testing {

// The library as the build found it (empty when it found none or cannot use it).
inline const std::string kLibFaketime = ORB_LIBFAKETIME;

inline bool FakeDateAvailable() {
  return !kLibFaketime.empty() && std::filesystem::exists(kLibFaketime);
}

// Why no date can be fixed, for a test's skip message; empty when one can.
inline std::string FakeDateMissing() {
  if (FakeDateAvailable()) return "";
  const std::string reason = ORB_FAKETIME_MISSING;
  return reason.empty() ? kLibFaketime + " is not there" : reason;
}

// Variable settings for a shell command line, put before the program: it and what it starts
// see the time stand at `when` ("1995-05-03 06:30:00"), while the clocks that measure waits run
// on. The sanitized program would refuse a library loaded ahead of its runtime.
inline std::string FakeDate(const std::string& when) {
  return "LD_PRELOAD='" + kLibFaketime + "' FAKETIME='" + when +
         "' FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS=verify_asan_link_order=0 ";
}

}  // namespace orb::testing
