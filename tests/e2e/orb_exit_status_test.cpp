// The exit-status table of orb(1) on the built program: one row per end, as a scheduler sees it
// in `$?`. Status 40 is kept for a nodelist that cannot be read, which no run gives yet.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dos/exit_status.h"
#include "made_archives.h"
#include "orb_folder.h"
#include "process_state.h"
#include "spawned.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Row {
  const char* end;
  std::function<void(const testing::OrbFolder&)> prepare;
  const char* arguments;
  int status;
  int signal_number = 0;  // sent to the program alone while its archiver works
};

// An archiver that says it has started and works until it is let go: the program waits for its
// archiver before it ends.
void SlowArchiver(const testing::OrbFolder& folder) {
  folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
  folder.PutTool("pkzip", "#!/bin/sh\n: >started\n" + testing::ShellWaitForFile("go") + "\n");
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"archived",
       [](const testing::OrbFolder& f) { f.root.Put("NL/" + f.Nodelist(), "nodes\r\n"); },
       "-Log -ZapNL -ZapOld", dos::StatusCode(dos::ExitStatus::Done)},
      {"already compressed",
       [](const testing::OrbFolder& f) {
         f.root.Put("NL/" + f.Nodelist(), "nodes\r\n");
         f.root.Put("ARC/" + f.Archive(),
                    testing::ArchiveOfFile(f.root.path() / "NL" / f.Nodelist()));
       },
       "-Log", dos::StatusCode(dos::ExitStatus::Done)},
      {"the usage page", [](const testing::OrbFolder&) {}, "?",
       dos::StatusCode(dos::ExitStatus::Done)},
      {"no nodelist", [](const testing::OrbFolder&) {}, "-Log",
       dos::StatusCode(dos::ExitStatus::NoNodelist)},
      {"no nodelist folder", [](const testing::OrbFolder& f) { fs::remove(f.root.path() / "NL"); },
       "-Log", dos::StatusCode(dos::ExitStatus::NoNodelist)},
      {"no archive made",
       [](const testing::OrbFolder& f) {
         f.root.Put("NL/" + f.Nodelist(), "nodes\r\n");
         f.PutTool("pkzip", "#!/bin/sh\nexit 0\n");
       },
       "-Log", dos::StatusCode(dos::ExitStatus::NoArchive)},
      {"no settings and no terminal for the form",
       [](const testing::OrbFolder& f) { fs::remove(f.root.path() / "PROG/ORB.CFG"); }, "-Log",
       dos::StatusCode(dos::ExitStatus::Configuration)},
      {"a -Config: file that is not there", [](const testing::OrbFolder&) {}, "-Config:NONE",
       dos::StatusCode(dos::ExitStatus::Configuration)},
      {"the fatal stop: the log is a folder",
       [](const testing::OrbFolder& f) {
         f.root.Put("NL/" + f.Nodelist(), "nodes\r\n");
         f.root.PutDirectory("PROG/ORB.LOG");
       },
       "-Log", dos::StatusCode(dos::ExitStatus::Failure)},
      {"ended by SIGTERM", SlowArchiver, "-Log", 128 + SIGTERM, SIGTERM},
      {"ended by SIGHUP", SlowArchiver, "-Log", 128 + SIGHUP, SIGHUP},
  };
  return rows;
}

TEST(ExitStatus, EachEndHasItsStatus) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.end);
    testing::OrbFolder folder;
    row.prepare(folder);
    // The status as the shell that started the program sees it.
    folder.root.Put("run.sh",
                    "echo $$ >orb.pid\nexec ./PROG/orb " + std::string(row.arguments) + "\n");
    testing::Spawned run(folder.Command("sh run.sh; echo $? >status"));
    if (row.signal_number != 0) {
      ASSERT_TRUE(testing::WaitForFile(folder.root.path() / "started", 10s)) << run.Output();
      const pid_t pid = std::stoi(folder.File("orb.pid").value_or("0"));
      ASSERT_GT(pid, 0);
      ASSERT_EQ(kill(pid, row.signal_number), 0);
      folder.root.Put("go");
    }
    ASSERT_TRUE(run.GroupEnded(30s)) << run.Output();
    EXPECT_EQ(folder.File("status"), std::to_string(row.status) + "\n") << run.Output();
  }
}

}  // namespace
}  // namespace orb
