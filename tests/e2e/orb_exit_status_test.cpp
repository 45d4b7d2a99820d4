// The exit-status table of orb(1) on the built program: each status the page's EXIT STATUS
// section lists is driven by a row of the table below, and the built program ends with the
// number the page gives that situation, as a scheduler sees it in `$?`. The numbers come from
// the page alone: a status changed in the program or in the page, or a status the page gains
// without a row here, fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "faked_date.h"
#include "made_archives.h"
#include "manual_page.h"
#include "orb_folder.h"
#include "process_state.h"
#include "spawned.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Row {
  const char* end;
  // The page's words for it; a signal row names its signal, sent to the program alone while its
  // archiver works.
  testing::PageSituation page;
  std::function<void(const testing::OrbFolder&)> prepare;
  const char* arguments;
  // The hand-off's lock is held by the test for the whole run, whose clock runs a hundred times
  // fast so that the program's minute of waiting passes in a moment.
  bool handoff_held = false;
};

void TodaysList(const testing::OrbFolder& folder) {
  folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
}

// An archiver that says it has started and works until it is let go: the program waits for its
// archiver before it ends.
void SlowArchiver(const testing::OrbFolder& folder) {
  TodaysList(folder);
  folder.PutTool("pkzip", "#!/bin/sh\n: >started\n" + testing::ShellWaitForFile("go") + "\n");
}

Row SignalRow(const char* end, int signal_number) {
  return {end, {"Ended by signal", signal_number}, SlowArchiver, "-Log"};
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"archived", {"the nodelist archived"}, TodaysList, "-Log -ZapNL -ZapOld"},
      {"already compressed",
       {"Already Compressed!"},
       [](const testing::OrbFolder& f) {
         TodaysList(f);
         f.root.Put("ARC/" + f.Archive(),
                    testing::ArchiveOfFile(f.root.path() / "NL" / f.Nodelist()));
       },
       "-Log"},
      {"the usage page", {"usage page"}, [](const testing::OrbFolder&) {}, "?"},
      {"an option's help page", {"a help or"}, [](const testing::OrbFolder&) {}, "-Help -ZapOld"},
      {"no nodelist", {"No nodelist found"}, [](const testing::OrbFolder&) {}, "-Log"},
      {"no nodelist folder",
       {"directory does not exist"},
       [](const testing::OrbFolder& f) { fs::remove(f.root.path() / "NL"); },
       "-Log"},
      {"no archive made",
       {"made no archive"},
       [](const testing::OrbFolder& f) {
         TodaysList(f);
         f.PutTool("pkzip", "#!/bin/sh\nexit 0\n");
       },
       "-Log"},
      {"no settings and no terminal for the form",
       {"no terminal for the setup form"},
       [](const testing::OrbFolder& f) { fs::remove(f.root.path() / "PROG/ORB.CFG"); },
       "-Log"},
      {"a -Config: file that is not there",
       {"No usable settings"},
       [](const testing::OrbFolder&) {},
       "-Config:NONE"},
      {"today's nodelist is a link to itself",
       {"exists but cannot be read"},
       [](const testing::OrbFolder& f) {
         fs::create_symlink(f.Nodelist(), f.root.path() / "NL" / f.Nodelist());
       },
       "-Log -ZapNL"},
      {"the fatal stop: the log is a folder",
       {"the fatal stop"},
       [](const testing::OrbFolder& f) {
         TodaysList(f);
         f.root.PutDirectory("PROG/ORB.LOG");
       },
       "-Log"},
      {"a hand-off in progress for the whole wait",
       {"stayed in progress"},
       TodaysList,
       "-Log -ZapOld",
       true},
      SignalRow("ended by SIGTERM", SIGTERM),
      SignalRow("ended by SIGHUP", SIGHUP),
      SignalRow("ended by SIGINT", SIGINT),
      SignalRow("ended by SIGQUIT", SIGQUIT),
      SignalRow("ended by SIGKILL", SIGKILL),
  };
  return rows;
}

const std::vector<testing::ManualStatus>& PageStatuses() {
  static const std::vector<testing::ManualStatus> statuses =
      testing::ManualExitStatuses(testing::ManualPage("orb.1"));
  return statuses;
}

// The faked clock of a run that must wait out the hand-off: today (as the test's clock, and so
// the planted list, has it) at noon, far from midnight, and a hundred times as fast. It starts
// with the program: the tests' shared record of a faked clock would start it elsewhere.
std::string FastClockToday() {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  char noon[32];
  std::strftime(noon, sizeof noon, "@%Y-%m-%d 12:00:00", &today);
  return "unset FAKETIME_DONT_FAKE_MONOTONIC FAKETIME_SHARED; export LD_PRELOAD='" +
         testing::kLibFaketime + "' FAKETIME='" + noon + " x100'; ";
}

TEST(ExitStatus, ThePageListsEveryStatusOnce) {
  std::set<std::string> seen;
  for (const testing::ManualStatus& entry : PageStatuses()) {
    EXPECT_TRUE(seen.insert(entry.status).second) << "listed twice: " << entry.status;
    EXPECT_FALSE(entry.meaning.empty()) << entry.status;
  }
  // The section is read as it is written: a page whose section the reader cannot take apart
  // would leave nothing to hold the program to.
  EXPECT_GE(seen.size(), 8u);
  EXPECT_TRUE(seen.contains("0") && seen.contains("128+n"));
}

// Every status of the page is one the table drives the program to, and so is every signal the
// page names.
TEST(ExitStatus, EveryStatusOfThePageHasARow) {
  std::vector<testing::PageSituation> situations;
  std::set<std::string> signals;
  for (const Row& row : Rows()) {
    situations.push_back(row.page);
    if (row.page.signal_number != 0) {
      signals.insert(std::string("SIG") + sigabbrev_np(row.page.signal_number));
    }
  }
  EXPECT_EQ(testing::StatusesWithoutSituation(PageStatuses(), situations),
            std::vector<std::string>{});
  for (const testing::ManualStatus& entry : PageStatuses()) {
    if (entry.status != "128+n") continue;
    static const std::regex named(R"(\bSIG[A-Z0-9]+)");
    for (std::sregex_iterator it(entry.meaning.begin(), entry.meaning.end(), named), end; it != end;
         ++it) {
      EXPECT_TRUE(signals.contains(it->str())) << it->str() << " has no row";
    }
  }
}

TEST(ExitStatus, EachEndHasThePagesStatus) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.end);
    const std::optional<int> status = testing::PageStatusOf(PageStatuses(), row.page);
    if (!status) continue;
    // Under qemu-user (the cross leg) the faked clock does not run fast (nor fakes armhf's 64-bit
    // time calls): the wait would be real.
    if (row.handoff_held && ORB_EMULATED) continue;
    if (row.handoff_held && !testing::FakeDateAvailable()) {
      ADD_FAILURE() << "the wait cannot be hurried: " << testing::FakeDateMissing();
      continue;
    }
    testing::OrbFolder folder;
    row.prepare(folder);
    const std::string clock = row.handoff_held ? FastClockToday() : "";
    int lock = -1;
    if (row.handoff_held) {
      lock = open((folder.root.path() / "ZUZIROD.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      const bool held = lock >= 0 && flock(lock, LOCK_EX) == 0;
      if (!held && lock >= 0) close(lock);
      ASSERT_TRUE(held) << strerror(errno);
    }
    // The status as the shell that started the program sees it.
    folder.root.Put("run.sh", "echo $$ >orb.pid\n" + clock + "exec ./PROG/orb " +
                                  std::string(row.arguments) + "\n");
    testing::Spawned run(folder.Command("sh run.sh; echo $? >status"));
    if (row.page.signal_number != 0) {
      ASSERT_TRUE(testing::WaitForFile(folder.root.path() / "started", 10s)) << run.Output();
      const pid_t pid = std::stoi(folder.File("orb.pid").value_or("0"));
      ASSERT_GT(pid, 0);
      ASSERT_EQ(kill(pid, row.page.signal_number), 0);
      folder.root.Put("go");
    }
    const bool ended = run.GroupEnded(30s);
    if (lock >= 0) close(lock);
    ASSERT_TRUE(ended) << run.Output();
    EXPECT_EQ(folder.File("status"), std::to_string(*status) + "\n") << run.Output();
  }
}

}  // namespace
}  // namespace orb
