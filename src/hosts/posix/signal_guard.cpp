/*
 * Blocks signals by saving the mask found and putting that same mask back, so signals that were
 * already blocked stay blocked.
 */
#include "hosts/posix/signal_guard.h"

namespace orb::posix {

SignalBlock::SignalBlock(std::initializer_list<int> signals) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : signals) sigaddset(&blocked, signal_number);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}

SignalBlock::~SignalBlock() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

EndingSignalGuard::~EndingSignalGuard() {
  Release();
}

void EndingSignalGuard::Hold() {
  if (held_) return;
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
  // Held only if the mask was really changed, so Release does not install a `before_hold_` that
  // was never filled.
  held_ = sigprocmask(SIG_BLOCK, &ending, &before_hold_) == 0;
}

void EndingSignalGuard::Release() {
  if (!held_) return;
  held_ = false;
  sigprocmask(SIG_SETMASK, &before_hold_, nullptr);
}

}  // namespace orb::posix
