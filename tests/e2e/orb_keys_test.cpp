// The built program's keys and terminal modes as an operator meets them: keys held down with
// Alt, control keys typed during a pause or an animation, a terminal resized or a program
// stopped and continued while the form waits, and runs started in the background.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orb_folder.h"
#include "tmux_session.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// Polls `done` until it holds or `timeout` has passed; true when it holds.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  return testing::WaitUntil(done, timeout, 20ms);
}

// The program in a tmux pane, started by a shell script that records the terminal's modes before
// and after it, and its exit status. `body` runs the program; $ORB is its command.
class KeysOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
  void Start(const std::string& body) {
    folder.root.Put("run.sh", "ORB=./PROG/orb\nstty -a >stty.before\n" + body +
                                  "echo $? >status\nstty -a >stty.after\n: >ended\n");
    tmux = std::make_unique<testing::TmuxSession>(folder.Command("sh run.sh"));
  }
  bool Ended() {
    return Eventually([&] { return fs::exists(folder.root.path() / "ended"); });
  }
  // The form's field 4 or 5 as written to ORB.CFG.
  std::string SavedField(std::size_t offset, std::size_t width) {
    const std::string saved = folder.File("PROG/ORB.CFG").value_or("");
    return saved.size() >= offset + width ? saved.substr(offset, width) : "(not saved)";
  }
  std::string SavedType() { return SavedField(88 + 6, 3); }
  std::string SavedOptions() { return SavedField(88 + 6 + 5, 30); }

  testing::OrbFolder folder;
  std::unique_ptr<testing::TmuxSession> tmux;
};

// Alt with a letter or a digit is one extended key: the edit ends with minus its scan code, the
// same field is edited again, and nothing is saved until Esc.
TEST_F(KeysOnTerminal, AnAltKeyEndsTheEditAndTheFieldIsEditedAgain) {
  Start("$ORB -Setup\n");
  ASSERT_TRUE(tmux->WaitFor("Enter Full Path To Nodelist Files")) << tmux->Dump();
  tmux->Keys("Up");
  ASSERT_TRUE(tmux->WaitFor("Archiver Options / Switches")) << tmux->Dump();
  const std::pair<const char*, const char*> steps[] = {
      {"M-x", "b"}, {"M-1", "c"}, {"M-=", "d"}, {"M-X", "e"}};
  std::string typed = "-a";
  tmux->Keys(typed, true);
  for (const auto& [alt, letter] : steps) {
    SCOPED_TRACE(alt);
    tmux->Keys(alt);
    tmux->Keys(letter, true);
    typed += letter;
    ASSERT_TRUE(tmux->WaitFor("Archiver Options:  " + typed)) << tmux->Dump();
    EXPECT_TRUE(tmux->WaitFor("Archiver Options / Switches")) << tmux->Dump();
    EXPECT_FALSE(fs::exists(folder.root.path() / "status")) << "the program ended";
  }
  EXPECT_EQ(folder.File("PROG/ORB.CFG"), testing::SettingsFile());
  tmux->Keys("Escape");
  ASSERT_TRUE(Ended()) << tmux->Dump();
  EXPECT_EQ(folder.File("status"), "0\n");
  EXPECT_EQ(SavedOptions(), "-abcde" + std::string(24, ' '));
}

// A key typed during the pause after an invalid archiver type, or while the screen dissolves,
// is a key: it never ends, stops or freezes the program, and the terminal gets its modes back.
struct ControlKeyCase {
  const char* name;
  const char* key;  // tmux key name
  bool in_dissolve;
};

class ControlKeys : public KeysOnTerminal {
 protected:
  void Run(const ControlKeyCase& c) {
    // A job of its own, as from an interactive shell (a session leader's group would never be
    // stopped by Ctrl-Z); the shell's traps keep it going should a key come after the program.
    Start(
        "set -m\ntrap 'echo INT >>late' INT\ntrap 'echo QUIT >>late' QUIT\n"
        "trap 'echo TSTP >>late' TSTP\n$ORB -Setup\n");
    ASSERT_TRUE(tmux->WaitFor("Enter Full Path To Nodelist Files")) << tmux->Dump();
    if (!c.in_dissolve) {
      tmux->Keys("Up");
      tmux->Keys("Up");
      ASSERT_TRUE(tmux->WaitFor("Compression Type To Use (ZIP or ARC)")) << tmux->Dump();
      for (int i = 0; i < 3; ++i) tmux->Keys("BSpace");  // the field holds ZIP
      tmux->Keys("abc", true);
      tmux->Keys("Enter");
      ASSERT_TRUE(tmux->WaitFor("!Invalid Compression Type!")) << tmux->Dump();
      tmux->Keys(c.key);
      ASSERT_TRUE(tmux->WaitFor("Compression Type To Use (ZIP or ARC)")) << tmux->Dump();
      tmux->Keys("arc", true);
    }
    tmux->Keys("Escape");
    if (c.in_dissolve) {
      // The key once the form has begun to dissolve, and so after Esc was read.
      Eventually(
          [&] { return tmux->Rows().at(3).find("[ORB Config Setup]") == std::string::npos; });
      tmux->Keys(c.key);
    }
    ASSERT_TRUE(Ended()) << tmux->Dump();
    EXPECT_EQ(folder.File("status"), "0\n");
    EXPECT_EQ(folder.File("stty.after"), folder.File("stty.before"));
    EXPECT_EQ(SavedType(), c.in_dissolve ? "ZIP" : "ARC");
  }
};

TEST_F(ControlKeys, DuringAPauseOrTheDissolveAreKeys) {
  const ControlKeyCase cases[] = {{"Ctrl-C in the pause", "C-c", false},
                                  {"Ctrl-\\ in the pause", "C-\\", false},
                                  {"Ctrl-Z in the pause", "C-z", false},
                                  {"Ctrl-S in the pause", "C-s", false},
                                  {"Ctrl-C in the dissolve", "C-c", true}};
  for (const ControlKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder.root.path() / "ended");
    fs::remove(folder.root.path() / "status");
    folder.root.Put("PROG/ORB.CFG", testing::SettingsFile());
    Run(c);
  }
}

// Shrunk and grown back while the form waits for a key: drawn whole again at once.
TEST_F(KeysOnTerminal, AResizedTerminalIsDrawnAgainWithoutAKey) {
  Start("$ORB -Setup\n");
  ASSERT_TRUE(tmux->WaitFor("Enter Full Path To Nodelist Files")) << tmux->Dump();
  const Texts before = tmux->Rows();
  ASSERT_EQ(before.size(), 25u);
  tmux->Resize(60, 20);
  ASSERT_TRUE(Eventually([&] { return tmux->Rows().size() == 20u; })) << tmux->Dump();
  tmux->Resize(80, 25);
  EXPECT_TRUE(Eventually([&] { return tmux->Rows() == before; }, 5s)) << tmux->Dump();
  tmux->Keys("Escape");
  ASSERT_TRUE(Ended()) << tmux->Dump();
  EXPECT_EQ(folder.File("stty.after"), folder.File("stty.before"));
}

// Stopped from outside while the form waits: the shell has its own modes while the program is
// stopped, and after fg the form is drawn again at once and takes keys raw again.
TEST_F(KeysOnTerminal, AStoppedFormGivesTheTerminalBackAndIsDrawnAgainWhenContinued) {
  Start(
      "set -m\nsh -c 'echo $$ >orb.pid; exec ./PROG/orb -Setup'\nstty -a >stty.stopped\n"
      "printf '\\033[H\\033[2Jthe shell wrote here\\n'\n" +
      testing::ShellWaitForFile("go") + "\nfg >/dev/null\n");
  ASSERT_TRUE(tmux->WaitFor("Enter Full Path To Nodelist Files")) << tmux->Dump();
  const Texts before = tmux->Rows();
  const pid_t pid = std::stoi(folder.File("orb.pid").value_or("0"));
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(tmux->WaitFor("the shell wrote here")) << tmux->Dump();
  EXPECT_EQ(folder.File("stty.stopped"), folder.File("stty.before"));
  folder.root.Put("go", "");
  EXPECT_TRUE(Eventually([&] { return tmux->Rows() == before; }, 5s)) << tmux->Dump();
  // Raw keys again: Ctrl-C is the editor's key, not a signal.
  tmux->Keys("Up");
  ASSERT_TRUE(tmux->WaitFor("Archiver Options / Switches")) << tmux->Dump();
  tmux->Keys("C-c");
  tmux->Keys("-z", true);
  tmux->Keys("Escape");
  ASSERT_TRUE(Ended()) << tmux->Dump();
  EXPECT_EQ(folder.File("status"), "0\n");
  EXPECT_EQ(folder.File("stty.after"), folder.File("stty.before"));
  EXPECT_EQ(SavedOptions(), "-z" + std::string(28, ' '));
}

// A run started with & from a shell with job control: it archives at once, and the terminal's
// modes are never touched.
TEST_F(KeysOnTerminal, ARunInTheBackgroundArchivesAndLeavesTheTerminalAlone) {
  folder.root.Put("NL/" + folder.Nodelist(), "a nodelist\r\n");
  Start("set -m\n$ORB -Log -ZapNL -ZapOld >out.txt 2>&1 &\nwait $!\n");
  ASSERT_TRUE(Ended()) << tmux->Dump() << folder.File("out.txt").value_or("");
  EXPECT_EQ(folder.File("status"), "0\n");
  EXPECT_TRUE(fs::exists(folder.root.path() / "ARC" / folder.Archive()));
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff());
  EXPECT_EQ(folder.File("stty.after"), folder.File("stty.before"));
}

// The same run drawing its screen on the terminal, with `stty tostop`: its writes to the screen
// and its archiver's work go on to the end, and the job is never stopped for its output.
TEST_F(KeysOnTerminal, ARunInTheBackgroundWithTostopGoesOnToItsEnd) {
  folder.root.Put("NL/" + folder.Nodelist(), "a nodelist\r\n");
  Start(
      "stty tostop\nset -m\n$ORB -Log -ZapNL -ZapOld &\nwait $!\nran=$?\nstty -tostop\n"
      "(exit $ran)\n");
  ASSERT_TRUE(Ended()) << tmux->Dump();
  EXPECT_EQ(folder.File("status"), "0\n") << tmux->Dump();
  EXPECT_TRUE(fs::exists(folder.root.path() / "ARC" / folder.Archive())) << tmux->Dump();
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff());
  EXPECT_EQ(folder.File("stty.after"), folder.File("stty.before"));
}

// The form started in the background is drawn and waits, without reading a key or changing a
// mode, until it is brought to the foreground; then it takes keys as ever.
TEST_F(KeysOnTerminal, AFormInTheBackgroundWaitsForTheForeground) {
  Start("set -m\n$ORB -Setup &\n" + testing::ShellWaitForFile("go") +
        "\nstty -a >stty.partial\nmv stty.partial stty.background\nfg >/dev/null\n");
  ASSERT_TRUE(tmux->WaitFor("Enter Full Path To Nodelist Files")) << tmux->Dump();
  folder.root.Put("go", "");
  ASSERT_TRUE(Eventually([&] { return fs::exists(folder.root.path() / "stty.background"); }));
  EXPECT_EQ(folder.File("stty.background"), folder.File("stty.before"));
  EXPECT_FALSE(fs::exists(folder.root.path() / "status"));
  ASSERT_TRUE(tmux->WaitFor("Enter Full Path To Nodelist Files")) << tmux->Dump();
  // Back in the foreground, the form takes raw keys again before it reads the next one.
  ASSERT_TRUE(tmux->WaitForRawKeys()) << tmux->Dump();
  tmux->Keys("Escape");
  ASSERT_TRUE(Ended()) << tmux->Dump();
  EXPECT_EQ(folder.File("status"), "0\n");
  EXPECT_EQ(folder.File("stty.after"), folder.File("stty.before"));
  EXPECT_EQ(folder.File("PROG/ORB.CFG"), testing::SettingsFile());
}

}  // namespace
}  // namespace orb
