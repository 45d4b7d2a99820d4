// The built program while another process holds the hand-off's lock, as orbmaint-run does while
// the operator's program hands a batch on: the run says it waits, removes and replaces nothing
// meanwhile, and does its work as soon as the lock is let go.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "handoff_site.h"
#include "orb_folder.h"
#include "process_state.h"
#include "run/handoff_batch.h"
#include "spawned.h"

namespace orb {
namespace {

using namespace std::chrono_literals;

// Waits until the run says that it waits for the hand-off in progress.
bool SaysItWaits(testing::Spawned& run) {
  return testing::WaitUntil(
      [&] {
        return run.Output().find("Waiting For The Hand-Off In Progress To End...") !=
               std::string::npos;
      },
      30s, 5ms);
}

TEST(HandoffLock, ARunWaitsForTheHandOffInProgressThenDoesItsWork) {
  testing::OrbFolder folder;
  folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
  const testing::PastDay last_week = testing::OldDay(7);
  const std::string old_list = "NODELIST." + last_week.text;
  folder.root.Put("NL/" + old_list, "last week's nodes\r\n");
  const std::string old_archive = testing::ArchiveOf(last_week.text);
  folder.root.Put("ARC/" + old_archive, "last week's archive");
  folder.root.Put("ZUZIROD.UDO.done", "handed on");

  // The holder takes the lock, says so, and keeps it until told to let go.
  testing::Spawned holder(folder.Command("exec flock ZUZIROD.LCK sh -c 'touch HELD; " +
                                         testing::ShellWaitForFile("RELEASE") + "'"));
  ASSERT_TRUE(testing::WaitForFile(folder.root.path() / "HELD", 10s)) << holder.Output();

  testing::Spawned run(folder.Command("./PROG/orb -Log -ZapNL -ZapOld"));
  ASSERT_TRUE(SaysItWaits(run)) << run.Output();
  EXPECT_FALSE(run.GroupEnded(0ms));
  EXPECT_TRUE(folder.File("NL/" + old_list)) << "a list was removed during the hand-off";
  EXPECT_TRUE(folder.File("ARC/" + old_archive)) << "an archive was removed during the hand-off";
  EXPECT_FALSE(folder.File("ZUZIROD.NEW"));
  EXPECT_FALSE(folder.File("ARC/" + folder.Archive()));

  folder.root.Put("RELEASE", "");
  ASSERT_TRUE(holder.GroupEnded(10s)) << holder.Output();
  ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
  ASSERT_TRUE(run.status());
  EXPECT_TRUE(WIFEXITED(*run.status()) && WEXITSTATUS(*run.status()) == 0) << run.Output();
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff()) << run.Output();
  EXPECT_FALSE(folder.File("ARC/" + old_archive));
  EXPECT_EQ(folder.File("NL/" + old_list).has_value(), !last_week.this_year);
}

// The next morning's run while orbmaint-run is still handing last week's batch on, its program
// copying the archive: the run waits, so the archive stays while it is copied, the runner marks
// done exactly the batch it handed on, and the new batch, written after, is handed on next.
TEST(HandoffLock, ARunDuringTheHandOffLosesNoBatchAndRemovesNothingInUse) {
  testing::OrbFolder folder;
  const testing::PastDay last_week = testing::OldDay(7);
  const std::string old_list = "NODELIST." + last_week.text;
  const std::string old_archive = testing::ArchiveOf(last_week.text);
  testing::PutHandoffFiles(folder, "NL/" + old_list, "ARC/" + old_archive);
  const std::string old_batch = run::HandoffBatch(old_list, old_archive);
  folder.root.Put("ZUZIROD.UDO", old_batch);
  // Today's list keeps the disk's time, as the archive made of it does, so that the runner finds
  // the archive no older than the list under a faked clock too; its first line dates it.
  folder.root.PutWithDiskTime("NL/" + folder.Nodelist(), testing::ListHeader() + "nodes\r\n");
  // The operator's program says it has begun, and copies the archive only when told to.
  folder.PutTool(
      "ORBMaint",
      "#!/bin/sh\nhere=$(dirname \"$0\")/..\ntouch \"$here/STARTED\"\n" +
          testing::ShellWaitForFile("\"$here/GO\"") +
          "\necho \"$*\" >>\"$here/CALLS\"\ncp \"$2\" \"$here/COPY.$(basename \"$2\")\"\n");

  testing::Spawned runner(folder.Command("exec orbmaint-run --site PROG"));
  ASSERT_TRUE(testing::WaitForFile(folder.root.path() / "STARTED", 30s)) << runner.Output();
  testing::Spawned run(folder.Command("./PROG/orb -Log -ZapNL -ZapOld"));
  ASSERT_TRUE(SaysItWaits(run)) << run.Output();
  EXPECT_TRUE(folder.File("ARC/" + old_archive)) << "the archive went while it was handed on";

  folder.root.Put("GO", "");
  ASSERT_TRUE(runner.GroupEnded(60s)) << runner.Output();
  ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
  EXPECT_TRUE(runner.status() && WIFEXITED(*runner.status()) && WEXITSTATUS(*runner.status()) == 0)
      << runner.Output();
  EXPECT_TRUE(run.status() && WIFEXITED(*run.status()) && WEXITSTATUS(*run.status()) == 0)
      << run.Output();
  EXPECT_EQ(folder.File("COPY." + old_archive), "archive") << "the copy was made whole";
  EXPECT_EQ(folder.File("ZUZIROD.UDO.done"), old_batch) << "the runner marked its own batch";
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff()) << run.Output();
  EXPECT_FALSE(folder.File("ARC/" + old_archive));

  // The new batch is handed on by the next runner, once.
  const testing::CommandResult next =
      testing::RunCommand(folder.Command("exec orbmaint-run --site PROG"), 60s);
  EXPECT_EQ(next.exit_code, 0) << next.output;
  EXPECT_EQ(folder.File("ZUZIROD.UDO.done"), folder.Handoff());
  EXPECT_EQ(folder.File("CALLS"), folder.root.Host("NL/" + old_list) + " " +
                                      folder.root.Host("ARC/" + old_archive) + "\n" +
                                      folder.root.Host("NL/" + folder.Nodelist()) + " " +
                                      folder.root.Host("ARC/" + folder.Archive()) + "\n");
}

}  // namespace
}  // namespace orb
