// The built program while another process holds the hand-off's lock, as orbmaint-run does while
// the operator's program hands a batch on: the run says it waits, removes and replaces nothing
// meanwhile, and does its work as soon as the lock is let go.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "orb_folder.h"
#include "process_state.h"
#include "spawned.h"

namespace orb {
namespace {

using namespace std::chrono_literals;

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
  testing::Spawned holder(folder.Command(
      "exec flock ZUZIROD.LCK sh -c 'touch HELD; while [ ! -e RELEASE ]; do sleep 0.02; done'"));
  ASSERT_TRUE(testing::WaitForFile(folder.root.path() / "HELD", 10s)) << holder.Output();

  testing::Spawned run(folder.Command("./PROG/orb -Log -ZapNL -ZapOld"));
  ASSERT_TRUE(testing::WaitUntil(
      [&] {
        return run.Output().find("Waiting For The Hand-Off In Progress To End...") !=
               std::string::npos;
      },
      30s, 5ms))
      << run.Output();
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

}  // namespace
}  // namespace orb
