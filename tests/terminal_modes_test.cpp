/*
 * Runs TerminalModes against pseudo-terminals and pipes and judges it by the termios state read
 * back from the device. Most tests build the object on the slave end, switch modes and compare
 * with either the modes found at the start or those the constructor set. The last test forks, so
 * that a signal or exit() can end a real process while the parent inspects the same terminal.
 */
#include "platform/posix/terminal_modes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>

#include "host_channels.h"

namespace orb::platform {
namespace {

using testing::Pty;
using testing::SameModes;

bool Set(tcflag_t flags, tcflag_t bit) {
  return (flags & bit) != 0;
}

TEST(TerminalModes, EchoIsOffForTheWholeProgramAndSignalsStayOn) {
  Pty pty;
  TerminalModes modes(pty.slave, pty.slave);
  ASSERT_TRUE(modes.owns_terminal());
  const termios program = pty.Modes();
  EXPECT_FALSE(Set(program.c_lflag, ECHO));
  EXPECT_FALSE(Set(program.c_lflag, ICANON));
  EXPECT_TRUE(Set(program.c_lflag, ISIG));
  // Flow control is left as it was found; only raw mode turns it off.
  EXPECT_EQ(Set(program.c_iflag, IXON), Set(pty.original.c_iflag, IXON));
}

TEST(TerminalModes, RawModeLetsEveryControlKeyThroughAndEnds) {
  Pty pty;
  TerminalModes modes(pty.slave, pty.slave);
  // Taken after the constructor has run, so LeaveRaw must return to the program's own modes, with
  // echo still off, and not to the original ones.
  const termios program = pty.Modes();
  modes.EnterRaw();
  const termios raw = pty.Modes();
  EXPECT_FALSE(Set(raw.c_lflag, ISIG));
  EXPECT_FALSE(Set(raw.c_lflag, ICANON));
  EXPECT_FALSE(Set(raw.c_lflag, ECHO));
  EXPECT_FALSE(Set(raw.c_lflag, IEXTEN));
  EXPECT_FALSE(Set(raw.c_iflag, IXON));
  modes.LeaveRaw();
  EXPECT_TRUE(SameModes(pty.Modes(), program));
}

TEST(TerminalModes, TheSavedModesComeBackAtTheEnd) {
  Pty pty;
  {
    TerminalModes modes(pty.slave, pty.slave);
    modes.EnterRaw();
    modes.Restore();
    EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
    EXPECT_FALSE(modes.owns_terminal());
    modes.EnterRaw();  // given back for good
    EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
  }
  {
    // No Restore here: the destructor alone has to leave raw mode and send the release bytes.
    TerminalModes modes(pty.slave, pty.slave);
    modes.EnterRaw();
    modes.SetScreenRelease(pty.slave, "\x1b[?25h");
  }  // as an exception leaves the scope
  EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
  // The exact match also shows that the first block, which set no release bytes, sent none.
  EXPECT_EQ(testing::ReadAvailable(pty.master, 100), "\x1b[?25h");
}

TEST(TerminalModes, OwnsNothingWithoutATerminal) {
  testing::Pipe pipe;
  TerminalModes modes(pipe.read_fd, pipe.write_fd);
  EXPECT_FALSE(modes.owns_terminal());
  modes.EnterRaw();
  EXPECT_FALSE(modes.raw());
}

TEST(TerminalModes, TheOutputTerminalIsTakenWhenInputIsAPipe) {
  testing::Pipe pipe;
  Pty pty;
  TerminalModes modes(pipe.read_fd, pty.slave);
  EXPECT_TRUE(modes.owns_terminal());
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
      // SIGQUIT and SIGABRT dump core by default; a zero limit keeps core files out of the working
      // directory.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      // Never deleted, so whatever restores the terminal must run from the signal or from exit().
      auto* modes = new TerminalModes(pty.slave, pty.slave);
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
      // The status must still name the signal, so cleaning up and then exiting normally would fail
      // here.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signal_number) << status;
    }
    EXPECT_TRUE(SameModes(pty.Modes(), pty.original));
    EXPECT_EQ(testing::ReadAvailable(pty.master, 100), "\x1b[?25h");
  }
}

}  // namespace
}  // namespace orb::platform
