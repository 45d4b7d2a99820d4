// The built program under signals and broken streams: a closed standard output, a terminal
// resized, and SIGTERM, SIGHUP and SIGINT from outside while the form is open or a run goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "orb_folder.h"
#include "process_state.h"
#include "spawned.h"
#include "tmux_session.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

constexpr const char* kOldLog =
    "\r\n==[Begin ORB]== 01-01-1995 06:30:00\r\n06:30:00 ORB Command Line Options: -LOG\r\n"
    "==[End ORB]== 01-01-1995 06:30:00\r\n";

// Each file as a run may leave it: the log whole lines after the old ones, the hand-off batch
// whole or absent, the archive whole or absent, the settings untouched. Once the archiver has
// finished, the archive must be there.
void ExpectWholeFiles(const testing::OrbFolder& folder, bool archived = false) {
  const std::optional<std::string> log = folder.File("PROG/ORB.LOG");
  ASSERT_TRUE(log);
  const auto lines = testing::LogLinesAfter(*log, kOldLog);
  ASSERT_TRUE(lines) << "a log line was cut or the old log changed:\n" << *log;
  for (const std::string& line : *lines) {
    EXPECT_TRUE(testing::IsRunLogLine(line)) << "a line of no known form: " << line;
  }
  const std::optional<std::string> handoff = folder.File("ZUZIROD.UDO");
  if (handoff) {
    EXPECT_EQ(*handoff, folder.Handoff());
  }
  const fs::path archive = folder.root.path() / "ARC" / folder.Archive();
  if (fs::exists(archive) || archived) {
    EXPECT_EQ(testing::ArchiveCheck(archive.string()), "OK");
  }
  EXPECT_EQ(folder.File("PROG/ORB.CFG"), testing::SettingsFile());
}

// A closed standard output must not stop the run: the archiver's lines scroll the screen after
// the reader has gone, and the program and its archiver go on to the end.
TEST(ClosedOutput, TheRunGoesOnToTheEndWhenTheReaderHasGone) {
  testing::OrbFolder folder;
  folder.root.Put("NL/" + folder.Nodelist(), std::string(20000, 'n') + "\r\n");
  folder.root.Put("PROG/ORB.LOG", kOldLog);
  // Forty lines, each a little later: the screen scrolls while `head` is long gone.
  folder.PutTool("pkzip",
                 "#!/bin/sh\ni=0\nwhile [ $i -lt 40 ]; do i=$((i+1)); echo \"pass $i\"; sleep "
                 "0.01; done\nexec '" +
                     std::string(ORB_BUILD_DIR) + "/pkzip' \"$@\"\n");
  testing::Spawned run(
      folder.Command("( ./PROG/orb -Log; echo $? >status ) | head -1; echo done >ended"));
  ASSERT_TRUE(run.GroupEnded(30s)) << run.Output();
  EXPECT_EQ(run.Output(),
            "=ORB5E= Version 1.05e  Nodelist Archiver - Free software by the ORB "
            "developers\n");
  EXPECT_EQ(folder.File("status"), "0\n") << "the program did not end by itself";
  EXPECT_EQ(testing::ArchiveCheck(folder.root.Host("ARC/" + folder.Archive())), "OK");
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff());
  const std::optional<std::string> log = folder.File("PROG/ORB.LOG");
  ASSERT_TRUE(log);
  const std::string end = "Creating: ZUZirod.UDO\r\n==[End ORB]== ";
  EXPECT_NE(log->find(end), std::string::npos) << *log;
  ExpectWholeFiles(folder);
}

struct Ending {
  const char* name;
  int signal_number;
};
constexpr Ending kEndings[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

std::string EndingName(const ::testing::TestParamInfo<Ending>& info) {
  return info.param.name;
}

class FormSignal : public ::testing::TestWithParam<Ending> {};

// The form is open in raw mode with a field half edited; the signal ends the program. The shell
// in the same terminal then finds the modes it had, and the settings are as they were.
TEST_P(FormSignal, GivesTheTerminalBackAndLeavesTheSettings) {
  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::OrbFolder folder;
  folder.root.Put("form.sh",
                  "stty -a >stty.before\n"
                  "sh -c 'echo $$ >orb.pid; exec ./PROG/orb -Setup'\n"
                  "echo $? >status\n"
                  "stty -a >stty.after\n"
                  "echo >ended\n");
  testing::TmuxSession tmux(folder.Command("sh form.sh"));
  ASSERT_TRUE(tmux.WaitFor("Enter Full Path To Nodelist Files")) << tmux.Dump();
  tmux.Keys("Up");
  ASSERT_TRUE(tmux.WaitFor("Archiver Options / Switches")) << tmux.Dump();
  tmux.Keys("-ex", true);
  ASSERT_TRUE(tmux.WaitFor("Archiver Options:  -ex")) << tmux.Dump();
  const pid_t pid = std::stoi(folder.File("orb.pid").value_or("0"));
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, GetParam().signal_number), 0);
  ASSERT_TRUE(testing::WaitForFile(folder.root.path() / "ended", 10s)) << tmux.Dump();
  EXPECT_EQ(folder.File("status"), std::to_string(128 + GetParam().signal_number) + "\n");
  EXPECT_EQ(folder.File("stty.after"), folder.File("stty.before"));
  EXPECT_EQ(folder.File("PROG/ORB.CFG"), testing::SettingsFile());
  EXPECT_EQ(folder.Temporaries(), Texts{});
}

INSTANTIATE_TEST_SUITE_P(Signals, FormSignal, ::testing::ValuesIn(kEndings), EndingName);

class RunSignal : public ::testing::TestWithParam<Ending> {};

// A run from a pipe, with a slow archiver that marks when it starts and when it has finished,
// signalled early, while the archiver works and right after it: to the program alone (kill
// from outside) or to its whole process group (Ctrl-C on a terminal, a session hang-up).
TEST_P(RunSignal, LeavesEveryFileWholeWhenever) {
  const int signal_number = GetParam().signal_number;
  enum class When { kEarly, kArchiving, kArchived };
  for (const When when : {When::kEarly, When::kArchiving, When::kArchived}) {
    for (const bool group : {false, true}) {
      SCOPED_TRACE(std::string(group ? "group, " : "program, ") + (when == When::kEarly ? "early"
                                                                   : when == When::kArchiving
                                                                       ? "while archiving"
                                                                       : "after archiving"));
      testing::OrbFolder folder;
      folder.root.Put("NL/" + folder.Nodelist(), std::string(50000, 'n') + "\r\n");
      folder.root.Put("PROG/ORB.LOG", kOldLog);
      folder.root.Put("ARC/" + testing::ArchiveOf(testing::OldDay(1).text), "an old archive");
      folder.PutTool("pkzip", "#!/bin/sh\n: >started\nsleep 0.3\n'" + std::string(ORB_BUILD_DIR) +
                                  "/pkzip' \"$@\"\nstatus=$?\n: >finished\nexit $status\n");
      testing::Spawned run(folder.Command("exec ./PROG/orb -Log -ZapNL -ZapOld"));
      if (when == When::kEarly) {
        ASSERT_TRUE(run.WaitForExec("orb", 10s)) << run.Output();
      }
      if (when == When::kArchiving) {
        ASSERT_TRUE(testing::WaitForFile(folder.root.path() / "started", 10s)) << run.Output();
      }
      if (when == When::kArchived) {
        ASSERT_TRUE(testing::WaitForFile(folder.root.path() / "finished", 10s)) << run.Output();
      }
      run.Signal(signal_number, group);
      ASSERT_TRUE(run.GroupEnded(20s)) << run.Output();
      ASSERT_TRUE(run.status());
      const int status = *run.status();
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == signal_number) ||
                  (WIFEXITED(status) && WEXITSTATUS(status) == 0))
          << status;
      ExpectWholeFiles(folder, when == When::kArchived);
      EXPECT_EQ(folder.Temporaries(), Texts{});
      if (when == When::kArchived && !folder.File("ZUZIROD.UDO")) {
        // The archive is made, so its hand-off is not lost: the next run on the folder gives it.
        testing::Spawned again(folder.Command("./PROG/orb -Log -ZapNL -ZapOld"));
        ASSERT_TRUE(again.GroupEnded(20s)) << again.Output();
        EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff()) << again.Output();
        ExpectWholeFiles(folder, true);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, RunSignal, ::testing::ValuesIn(kEndings), EndingName);

// The form drawn whole again after the terminal shrank and grew back.
TEST(FormOnTerminal, AResizedTerminalIsDrawnAgainWhole) {
  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::OrbFolder folder;
  testing::TmuxSession tmux(folder.Command("./PROG/orb -Setup"));
  ASSERT_TRUE(tmux.WaitFor("Enter Full Path To Nodelist Files")) << tmux.Dump();
  const Texts before = tmux.Rows();
  ASSERT_EQ(before.size(), 25u);
  tmux.Resize(50, 12);
  ASSERT_TRUE(tmux.WaitForTerminalSize(50, 12)) << tmux.Dump();
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForTerminalSize(80, 25)) << tmux.Dump();
  // Ins changes no cell, only the cursor's shape: the key makes the form flush again.
  tmux.Keys("IC");
  EXPECT_TRUE(tmux.WaitForRows(before)) << tmux.Dump();
  // The form goes on as before: the next key edits the field.
  tmux.Keys("x", true);
  EXPECT_TRUE(tmux.WaitFor("Path To Nodelist:  D:\\NL\\x")) << tmux.Dump();
}

}  // namespace
}  // namespace orb
