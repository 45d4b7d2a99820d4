#include "hosts/posix/posix_keyboard.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "host_channels.h"
#include "key_printing.h"
#include "process_state.h"

namespace orb {
namespace {

using std::chrono::milliseconds;
using testing::Char;
using testing::Extended;

using Clock = std::chrono::steady_clock;

milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

std::vector<std::optional<host::Key>> WaitKeys(host::Keyboard& keyboard, int count) {
  std::vector<std::optional<host::Key>> keys;
  for (int i = 0; i < count; ++i) keys.push_back(keyboard.WaitKey());
  return keys;
}

// Keys from a pipe, as a script gives them.
class PipeKeyboard : public ::testing::Test {
 protected:
  void Type(std::string_view bytes) { testing::WriteFd(pipe_.write_fd, bytes); }
  void EndInput() { testing::CloseFd(pipe_.write_fd); }

  testing::Pipe pipe_;
  posix::TerminalModes modes_{pipe_.read_fd, pipe_.write_fd};
  posix::PosixKeyboard keyboard_{pipe_.read_fd, false, modes_, milliseconds(30)};
};

TEST_F(PipeKeyboard, GivesTheKeysInOrderThenNothing) {
  Type("ab\x1b[A\r\xC3\xA9\x1b[1;5D\x7f\x1b");
  EndInput();
  const std::vector<std::optional<host::Key>> expected = {
      Char('a'),     Char('b'), Extended(72), Char(13),     Char(0x82),
      Extended(115), Char(8),   Char(27),     std::nullopt, std::nullopt};
  EXPECT_EQ(WaitKeys(keyboard_, static_cast<int>(expected.size())), expected);
  EXPECT_EQ(keyboard_.PollKey(), std::nullopt);
}

TEST_F(PipeKeyboard, PollingTakesWhatIsThereWithoutWaiting) {
  EXPECT_EQ(keyboard_.PollKey(), std::nullopt);
  Type("x\x1b[6~");
  EXPECT_EQ(keyboard_.PollKey(), Char('x'));
  EXPECT_EQ(keyboard_.PollKey(), Extended(81));
  EXPECT_EQ(keyboard_.PollKey(), std::nullopt);
}

TEST_F(PipeKeyboard, ALoneEscIsAKeyOnceItsTimeHasPassed) {
  Type("\x1b");
  EXPECT_EQ(keyboard_.PollKey(), std::nullopt);
  const auto start = Clock::now();
  EXPECT_EQ(keyboard_.WaitKey(), Char(27));
  EXPECT_GE(Since(start), milliseconds(25));
}

TEST_F(PipeKeyboard, TheEndOfInputEndsAWaitWithoutSpinning) {
  std::optional<host::Key> key = Char('?');
  rusage before{};
  rusage after{};
  std::promise<std::string> reader_thread;
  std::thread reader([&] {
    reader_thread.set_value(testing::ThisThread());
    getrusage(RUSAGE_THREAD, &before);
    key = keyboard_.WaitKey();
    getrusage(RUSAGE_THREAD, &after);
  });
  const std::string waiting = reader_thread.get_future().get();
  ASSERT_TRUE(testing::WaitUntil([&] { return testing::Asleep(waiting); }));
  // The wait goes on a while: a wait that spun would use the processor all that time.
  std::this_thread::sleep_for(milliseconds(300));
  EndInput();
  reader.join();
  EXPECT_EQ(key, std::nullopt);
  const auto cpu_us = [](const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000L + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
  };
  EXPECT_LT(cpu_us(after) - cpu_us(before), 100'000L) << "the wait used the processor";
}

TEST_F(PipeKeyboard, FlushingTypeAheadKeepsTheScript) {
  Type("xy");
  EXPECT_EQ(keyboard_.PollKey(), Char('x'));
  keyboard_.FlushTypeAhead();
  EXPECT_EQ(keyboard_.WaitKey(), Char('y'));
}

TEST_F(PipeKeyboard, InsFlipsTheInsertBitAsItComes) {
  keyboard_.ShiftFlags() = 0x03;  // shift keys held stay as they are
  Type("a\x1b[2~b\x1b[2~\x1b[1;5A");
  EndInput();
  struct Step {
    host::Key key;
    std::uint8_t flags;
  };
  const Step steps[] = {{Char('a'), 0x03},
                        {Extended(82), 0x83},
                        {Char('b'), 0x83},
                        {Extended(82), 0x03},
                        {Extended(141), 0x03}};
  for (const Step& step : steps) {
    EXPECT_EQ(keyboard_.WaitKey(), step.key);
    EXPECT_EQ(int{keyboard_.ShiftFlags()}, int{step.flags});
  }
}

TEST(PosixKeyboard, TheShiftFlagsStartClear) {
  testing::Pipe pipe;
  posix::TerminalModes modes(pipe.read_fd, pipe.write_fd);
  posix::PosixKeyboard keyboard(pipe.read_fd, false, modes);
  EXPECT_EQ(int{keyboard.ShiftFlags()}, 0);
}

TEST_F(PipeKeyboard, APauseEndsEarlyForAWaitingKeyAndLeavesIt) {
  Type("k");
  const auto start = Clock::now();
  keyboard_.PauseUnlessKey(5000);
  EXPECT_LT(Since(start), milliseconds(2000));
  EXPECT_EQ(keyboard_.PollKey(), Char('k'));
}

TEST_F(PipeKeyboard, APauseEndsWhenAKeyArrives) {
  // The key comes once the pause has begun and waits.
  const std::string pausing = testing::ThisThread();
  Clock::time_point typed;
  std::thread typist([&] {
    testing::WaitUntil([&] { return testing::Asleep(pausing); });
    typed = Clock::now();
    Type("\x1b[B");
  });
  const auto start = Clock::now();
  keyboard_.PauseUnlessKey(5000);
  const auto ended = Clock::now();
  typist.join();
  EXPECT_GE(ended, typed) << "the pause ended before the key came";
  EXPECT_LT(Since(start), milliseconds(2000));
  EXPECT_EQ(keyboard_.WaitKey(), Extended(80));
}

TEST_F(PipeKeyboard, APauseWithoutKeysLastsItsTime) {
  struct Case {
    const char* name;
    bool ended;
  };
  for (const Case c : {Case{"input open", false}, Case{"input ended", true}}) {
    SCOPED_TRACE(c.name);
    if (c.ended) EndInput();
    const auto start = Clock::now();
    keyboard_.PauseUnlessKey(80);
    EXPECT_GE(Since(start), milliseconds(75));
    EXPECT_LT(Since(start), milliseconds(1500));
  }
}

// A pseudo-terminal as standard input: raw keys while the program reads them.
class TerminalKeyboard : public ::testing::Test {
 protected:
  testing::Pty pty_;
  posix::TerminalModes modes_{pty_.slave, pty_.slave};
  posix::PosixKeyboard keyboard_{pty_.slave, true, modes_, milliseconds(30)};

  bool Raw() const { return (pty_.Modes().c_lflag & ISIG) == 0; }
};

TEST_F(TerminalKeyboard, ControlKeysReachTheProgramUnechoed) {
  modes_.EnterRaw();  // as during a wait, while the keys are typed
  testing::WriteFd(pty_.master, "\x03\x11\x13\x16\x1a\r\x1b[D");
  const std::vector<std::optional<host::Key>> expected = {Char(3),  Char(17), Char(19),    Char(22),
                                                          Char(26), Char(13), Extended(75)};
  EXPECT_EQ(WaitKeys(keyboard_, static_cast<int>(expected.size())), expected);
  EXPECT_TRUE(Raw()) << "the wait left raw mode";
  EXPECT_EQ(testing::ReadAvailable(pty_.master, 50), "");
}

TEST_F(TerminalKeyboard, AWaitIsRawAndStaysRawUntilTheEnd) {
  EXPECT_FALSE(Raw());
  std::optional<host::Key> key;
  std::thread reader([&] { key = keyboard_.WaitKey(); });
  const auto start = Clock::now();
  while (!Raw() && Since(start) < milliseconds(3000)) std::this_thread::sleep_for(milliseconds(2));
  const bool raw_while_waiting = Raw();
  // Without raw mode the terminal would take Ctrl-C as a signal; a letter still ends the wait.
  testing::WriteFd(pty_.master, raw_while_waiting ? "\x03" : "x");
  reader.join();
  EXPECT_TRUE(raw_while_waiting);
  EXPECT_EQ(key, Char(3));
  // Between two waits a key is read raw as well, whenever it is typed.
  EXPECT_TRUE(Raw());
  modes_.Restore();
  EXPECT_TRUE(testing::SameModes(pty_.Modes(), pty_.original));
}

// Every key operation takes raw keys, so that a key typed during a pause or while the screen is
// drawn after it is a key too, and never a signal or a stop of the output.
TEST(TerminalKeyboardModes, EveryKeyOperationTakesRawKeys) {
  struct Operation {
    const char* name;
    void (*run)(posix::PosixKeyboard&);
  };
  const Operation operations[] = {
      {"pause", [](posix::PosixKeyboard& keyboard) { keyboard.PauseUnlessKey(20); }},
      {"poll", [](posix::PosixKeyboard& keyboard) { keyboard.PollKey(); }},
      {"flush", [](posix::PosixKeyboard& keyboard) { keyboard.FlushTypeAhead(); }},
  };
  for (const Operation& operation : operations) {
    SCOPED_TRACE(operation.name);
    testing::Pty pty;
    posix::TerminalModes modes(pty.slave, pty.slave);
    posix::PosixKeyboard keyboard(pty.slave, true, modes, milliseconds(30));
    operation.run(keyboard);
    EXPECT_EQ(pty.Modes().c_lflag & (ISIG | ECHO | ICANON), 0u);
    EXPECT_EQ(pty.Modes().c_iflag & IXON, 0u);
    testing::WriteFd(pty.master, "\x03\x13\x1c\x1a");
    EXPECT_EQ(WaitKeys(keyboard, 4),
              (std::vector<std::optional<host::Key>>{Char(3), Char(19), Char(28), Char(26)}));
  }
}

// The screen is drawn again at once, during the wait, when the program is continued after a
// stop or the terminal lost what it showed just before the wait began.
TEST_F(TerminalKeyboard, ALostScreenIsDrawnAgainDuringTheWait) {
  std::atomic<int> redraws{0};
  keyboard_.OnScreenLost([&] { ++redraws; });
  struct Case {
    const char* name;
    bool before_the_wait;
  };
  for (const Case c :
       {Case{"continued during the wait", false}, Case{"resized just before the wait", true}}) {
    SCOPED_TRACE(c.name);
    redraws = 0;
    if (c.before_the_wait) posix::TerminalModes::NoteScreenLost();
    const pthread_t waiter = pthread_self();
    std::thread outside([&] {
      if (!c.before_the_wait) {
        // Until the wait has begun, a continue may come before it and be taken at its start.
        const auto start = Clock::now();
        while (!Raw() && Since(start) < milliseconds(3000)) {
          std::this_thread::sleep_for(milliseconds(2));
        }
        pthread_kill(waiter, SIGCONT);
      }
      const auto start = Clock::now();
      while (redraws == 0 && Since(start) < milliseconds(5000)) {
        std::this_thread::sleep_for(milliseconds(2));
      }
      testing::WriteFd(pty_.master, "x");
    });
    const int drawn_before = redraws;
    EXPECT_EQ(keyboard_.WaitKey(), Char('x'));
    outside.join();
    EXPECT_EQ(drawn_before, 0);
    EXPECT_EQ(redraws, 1) << "the key came before the screen was drawn again";
  }
}

TEST_F(TerminalKeyboard, FlushingTypeAheadDiscardsWhatWasTyped) {
  EXPECT_EQ(keyboard_.PollKey(), std::nullopt);  // raw keys from the first key operation on
  // Typed, still held by the terminal.
  testing::WriteFd(pty_.master, "abc");
  pollfd watch{pty_.slave, POLLIN, 0};
  ASSERT_EQ(poll(&watch, 1, 2000), 1);
  keyboard_.FlushTypeAhead();
  EXPECT_EQ(keyboard_.PollKey(), std::nullopt);
  // Half a sequence, already read and held by the decoder.
  testing::WriteFd(pty_.master, "\x1b[");
  ASSERT_EQ(poll(&watch, 1, 2000), 1);
  EXPECT_EQ(keyboard_.PollKey(), std::nullopt);
  keyboard_.FlushTypeAhead();
  testing::WriteFd(pty_.master, "A");
  EXPECT_EQ(keyboard_.WaitKey(), Char('A'));
}

}  // namespace
}  // namespace orb
