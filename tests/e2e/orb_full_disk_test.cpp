// The built program with its destination on a disk too small for the new archive: a file
// system of its own, mounted in a mount namespace of the test's own so that nothing outside it
// ever sees it. Needs the right to make one (root); skipped elsewhere.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <string>

#include "orb_folder.h"
#include "spawned.h"

namespace orb {
namespace {

using namespace std::chrono_literals;

TEST(FullDisk, TheOldArchivesStayAndNoBatchNamesTheMissingOne) {
  testing::OrbFolder folder;
  // Bytes that do not compress, far more than the small disk holds.
  std::mt19937 random(7);
  std::string nodes(400000, '\0');
  for (char& c : nodes) c = static_cast<char>(random());
  folder.root.Put("NL/" + folder.Nodelist(), nodes);
  folder.root.Put("ZUZIROD.UDO", "the last run's batch");
  const std::string old_archive = "ARC/" + testing::ArchiveOf(testing::OldDay(7).text);
  // Inside the namespace the small disk is mounted over ARC; what it holds afterwards is copied
  // out, since it goes with the namespace.
  const std::string script =
      "mount -t tmpfs -o size=64k orb-full ARC || exit 77\n"
      "printf 'old archive' >" +
      old_archive +
      "\n"
      "./PROG/orb -Log -ZapOld\n"
      "ls ARC >listing\n"
      "cat " +
      old_archive + " >old-archive\n";
  folder.root.Put("full-disk.sh", script);
  testing::Spawned run(folder.Command("unshare --mount --propagation private sh full-disk.sh"));
  ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
  ASSERT_TRUE(run.status());
  if (!WIFEXITED(*run.status()) || WEXITSTATUS(*run.status()) != 0) {
    GTEST_SKIP() << "no file system of our own could be mounted here: " << run.Output();
  }
  // The archiver's report, however the 80 columns of the screen broke it.
  std::string unbroken = run.Output();
  std::erase(unbroken, '\n');
  EXPECT_NE(unbroken.find("No space left on device"), std::string::npos) << run.Output();
  EXPECT_NE(run.Output().find("No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written."),
            std::string::npos)
      << run.Output();
  EXPECT_EQ(folder.File("old-archive"), "old archive");
  EXPECT_EQ(folder.File("listing"), old_archive.substr(4) + "\n") << "only the old archive";
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), std::nullopt);
}

}  // namespace
}  // namespace orb
