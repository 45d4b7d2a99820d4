#include "hosts/posix/terminal_modes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <sys/ioctl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "forked.h"
#include "host_channels.h"
#include "hosts/posix/posix_keyboard.h"

namespace orb {
namespace {

using testing::Pty;
using testing::SameModes;

bool Set(tcflag_t flags, tcflag_t bit) {
  return (flags & bit) != 0;
}

// A run reads no key: the terminal keeps every mode it had, echo and signals included.
TEST(TerminalModes, NothingChangesUntilKeysAreRead) {
  Pty pty;
  posix::TerminalModes modes(pty.slave, pty.slave);
  ASSERT_TRUE(modes.owns_terminal());
  EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
  EXPECT_FALSE(modes.raw());
}

TEST(TerminalModes, RawModeLetsEveryControlKeyThroughUntilTheEnd) {
  Pty pty;
  posix::TerminalModes modes(pty.slave, pty.slave);
  EXPECT_TRUE(modes.EnterRaw());
  const termios raw = pty.Modes();
  EXPECT_FALSE(Set(raw.c_lflag, ISIG));
  EXPECT_FALSE(Set(raw.c_lflag, ICANON));
  EXPECT_FALSE(Set(raw.c_lflag, ECHO));
  EXPECT_FALSE(Set(raw.c_lflag, IEXTEN));
  EXPECT_FALSE(Set(raw.c_iflag, IXON));
  EXPECT_TRUE(modes.EnterRaw());
  EXPECT_TRUE(SameModes(pty.Modes(), raw));
  modes.Restore();
  EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
}

TEST(TerminalModes, TheSavedModesComeBackAtTheEnd) {
  Pty pty;
  {
    posix::TerminalModes modes(pty.slave, pty.slave);
    modes.EnterRaw();
    modes.Restore();
    EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
    EXPECT_FALSE(modes.owns_terminal());
    modes.EnterRaw();  // given back for good
    EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
  }
  {
    posix::TerminalModes modes(pty.slave, pty.slave);
    modes.EnterRaw();
    modes.SetScreenRelease(pty.slave, "\x1b[?25h");
  }  // as an exception leaves the scope
  EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
  EXPECT_EQ(testing::ReadAtLeast(pty.master, 6), "\x1b[?25h");
}

TEST(TerminalModes, OwnsNothingWithoutATerminal) {
  testing::Pipe pipe;
  posix::TerminalModes modes(pipe.read_fd, pipe.write_fd);
  EXPECT_FALSE(modes.owns_terminal());
  modes.EnterRaw();
  EXPECT_FALSE(modes.raw());
}

TEST(TerminalModes, TheOutputTerminalIsTakenWhenInputIsAPipe) {
  testing::Pipe pipe;
  Pty pty;
  posix::TerminalModes modes(pipe.read_fd, pty.slave);
  EXPECT_TRUE(modes.owns_terminal());
  EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
  modes.EnterRaw();
  EXPECT_FALSE(Set(pty.Modes().c_lflag, ECHO));
}

// The program ends in a child: by a signal in raw mode, or by exit(), with no destructor run.
TEST(TerminalModes, SignalsAndExitGiveTheTerminalBack) {
  struct Ending {
    const char* name;
    int signal_number;  // 0: exit()
  };
  const Ending endings[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},
                            {"SIGQUIT", SIGQUIT}, {"SIGABRT", SIGABRT}, {"exit()", 0}};
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    Pty pty;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      auto* modes = new posix::TerminalModes(pty.slave, pty.slave);
      modes->EnterRaw();
      modes->SetScreenRelease(pty.slave, "\x1b[?25h");
      if (ending.signal_number == 0) std::exit(0);
      raise(ending.signal_number);
      _exit(99);  // the signal should have ended the program
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (ending.signal_number == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signal_number) << status;
    }
    EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
    EXPECT_EQ(testing::ReadAtLeast(pty.master, 6), "\x1b[?25h");
  }
}

// Waits until `done` holds, for at most five seconds.
template <class Done>
bool Eventually(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A stop from outside (kill -TSTP) gives the shell its modes and the screen back while the
// program is stopped; the continue brings raw keys back.
TEST(TerminalModes, AStopGivesTheModesBackAndAContinueTakesRawKeysAgain) {
  if (ORB_EMULATED) {
    // Seen under qemu-user now and then: the process stopped without the screen's release
    // text, or a second stop without the modes given back.
    GTEST_SKIP() << "an emulated processor's job-control stops are not the kernel's";
  }
  Pty pty;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A group of its own in the test's session, as a shell's job: a group that no process of
    // its session could continue is never stopped.
    setpgid(0, 0);
    posix::TerminalModes modes(pty.slave, pty.slave);
    modes.EnterRaw();
    modes.SetScreenRelease(pty.slave, "\x1b[?25h");
    for (;;) pause();
  }
  const testing::ReapedChild reaped(child);
  const auto stopped = [&] {
    int status = 0;
    return Eventually([&] { return waitpid(child, &status, WUNTRACED | WNOHANG) == child; }) &&
           WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP;
  };
  const auto raw = [&] { return !Set(pty.Modes().c_lflag, ISIG); };
  ASSERT_TRUE(Eventually(raw));
  ASSERT_EQ(kill(child, SIGTSTP), 0);
  EXPECT_TRUE(stopped());
  EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
  EXPECT_EQ(testing::ReadAtLeast(pty.master, 6), "\x1b[?25h");
  ASSERT_EQ(kill(child, SIGCONT), 0);
  EXPECT_TRUE(Eventually(raw));
  // And stopped a second time alike.
  ASSERT_EQ(kill(child, SIGTSTP), 0);
  EXPECT_TRUE(stopped());
  EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
}

// The terminal as the controlling terminal of a session whose foreground is another process
// group: the program in the background changes no mode, reads nothing and is never stopped.
TEST(TerminalModes, AProgramInTheBackgroundChangesNoMode) {
  Pty pty;
  testing::WriteFd(pty.master, "typed\n");
  testing::Pipe result;
  const pid_t leader = fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    // The session leader keeps the foreground; its child is the program, in a group of its own.
    setsid();
    if (ioctl(pty.slave, TIOCSCTTY, 0) != 0) _exit(90);
    const pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      posix::TerminalModes modes(pty.slave, pty.slave);
      posix::PosixKeyboard keyboard(pty.slave, true, modes, std::chrono::milliseconds(30));
      keyboard.FlushTypeAhead();
      keyboard.PauseUnlessKey(50);
      const bool nothing = !keyboard.PollKey().has_value();
      const bool raw = modes.EnterRaw() || modes.raw();
      const bool background = !posix::TerminalModes::InForeground(pty.slave);
      testing::WriteFd(result.write_fd,
                       std::string{nothing ? 'n' : 'K', raw ? 'R' : 'c', background ? 'b' : 'f'});
      _exit(0);
    }
    int status = 0;
    waitpid(program, &status, WUNTRACED);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 91);
  }
  int status = 0;
  ASSERT_EQ(waitpid(leader, &status, 0), leader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  testing::CloseFd(result.write_fd);
  EXPECT_EQ(testing::ReadAvailable(result.read_fd, 100), "ncb");
  EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
  // What was typed is still there, for whoever has the foreground.
  pollfd watch{pty.slave, POLLIN, 0};
  EXPECT_EQ(poll(&watch, 1, 0), 1);
}

}  // namespace
}  // namespace orb
