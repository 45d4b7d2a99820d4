/*
 * Checks the guard that holds back the signals that would end the program, and the scoped block
 * for a chosen set of signals. The tests ask the thread's real signal mask through Blocked, so the
 * fixture saves that mask before each test and puts it back afterwards. The last test sends a real
 * signal to see that it waits for the release.
 */
#include "hosts/posix/signal_guard.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace orb {
namespace {

bool Blocked(int signal_number) {
  sigset_t mask;
  sigemptyset(&mask);
  // With a null set the call changes nothing and only reports the current mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal_number) == 1;
}

// Every test leaves the mask as it found it.
class SignalGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { pthread_sigmask(SIG_SETMASK, nullptr, &found_); }
  void TearDown() override { pthread_sigmask(SIG_SETMASK, &found_, nullptr); }
  sigset_t found_{};
};

TEST_F(SignalGuardTest, HoldsTheEndingSignalsUntilRelease) {
  // The later checks mean something only if none of these signals is blocked at the start.
  for (const int signal_number : posix::kEndingSignals) ASSERT_FALSE(Blocked(signal_number));
  posix::EndingSignalGuard guard;
  guard.Hold();
  EXPECT_TRUE(guard.held());
  for (const int signal_number : posix::kEndingSignals) EXPECT_TRUE(Blocked(signal_number));
  EXPECT_FALSE(Blocked(SIGUSR1));
  // If it saved the mask again, the release would bring back the blocked state.
  guard.Hold();  // a second hold changes nothing
  guard.Release();
  EXPECT_FALSE(guard.held());
  for (const int signal_number : posix::kEndingSignals) EXPECT_FALSE(Blocked(signal_number));
  guard.Release();  // nor does a second release
  for (const int signal_number : posix::kEndingSignals) EXPECT_FALSE(Blocked(signal_number));
}

TEST_F(SignalGuardTest, ReleaseBringsBackTheMaskFoundAndTheEndReleases) {
  const posix::SignalBlock before({SIGUSR1, SIGTERM});
  {
    posix::EndingSignalGuard guard;
    guard.Hold();
    EXPECT_TRUE(Blocked(SIGHUP));
  }
  EXPECT_FALSE(Blocked(SIGHUP));
  EXPECT_TRUE(Blocked(SIGTERM));  // blocked before the hold, so still blocked
  EXPECT_TRUE(Blocked(SIGUSR1));
}

TEST_F(SignalGuardTest, ABlockLastsAsLongAsItsScope) {
  {
    const posix::SignalBlock block({SIGWINCH, SIGCONT});
    EXPECT_TRUE(Blocked(SIGWINCH));
    EXPECT_TRUE(Blocked(SIGCONT));
    // previous() is the mask from before the block, so the newly blocked signal is not in it.
    EXPECT_EQ(sigismember(&block.previous(), SIGWINCH), 0);
  }
  EXPECT_FALSE(Blocked(SIGWINCH));
  EXPECT_FALSE(Blocked(SIGCONT));
}

TEST_F(SignalGuardTest, AHeldSignalActsAtRelease) {
  // Static because a handler without captures can't reach a local variable.
  static volatile sig_atomic_t received = 0;
  struct sigaction action {};
  action.sa_handler = [](int) { received = 1; };
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGHUP, &action, &previous), 0);
  received = 0;
  posix::EndingSignalGuard guard;
  guard.Hold();
  raise(SIGHUP);
  EXPECT_EQ(received, 0);
  // Unblocking delivers the pending signal before the mask call returns, so no waiting is needed.
  guard.Release();
  EXPECT_EQ(received, 1);
  sigaction(SIGHUP, &previous, nullptr);
}

}  // namespace
}  // namespace orb
