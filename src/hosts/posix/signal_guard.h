// The one place where the POSIX host holds signals back and lets them act again: the signals that
// end a program from outside, held while a save's temporary file exists, and short blocks of
// other signals around a step that one must not cut in two.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace orb::posix {

// The signals that end a program from outside.
inline constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Blocks `signals` for as long as it lives; the mask found comes back at its end, and a signal
// that came meanwhile acts then.
class SignalBlock {
 public:
  explicit SignalBlock(std::initializer_list<int> signals);
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

  // The mask found, for a wait that lets the blocked signals in while it waits.
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_{};
};

// Holds the ending signals from Hold until Release, or until the guard ends; a second Hold while
// they are held changes nothing, and so does a Release while they are not.
class EndingSignalGuard {
 public:
  EndingSignalGuard() = default;
  ~EndingSignalGuard();
  EndingSignalGuard(const EndingSignalGuard&) = delete;
  EndingSignalGuard& operator=(const EndingSignalGuard&) = delete;

  void Hold();
  // A signal that came meanwhile acts now.
  void Release();
  bool held() const { return held_; }

 private:
  bool held_ = false;
  sigset_t before_hold_{};
};

}  // namespace orb::posix
