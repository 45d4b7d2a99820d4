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

// Whatever the archiver leaves on a full disk (nothing, an empty file, a truncated archive
// under its final name), the old archive stays and no batch names what was left.
TEST(FullDisk, TheOldArchivesStayAndNoBatchNamesTheMissingOne) {
  const struct {
    std::string type;
    std::string free_space;
  } cases[] = {
      {"ZIP", "64k"}, {"ZIP", "256k"}, {"ARC", "64k"}, {"ARC", "256k"}, {"ARC", "384k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type + " with " + c.free_space);
    testing::OrbFolder folder;
    folder.root.Put(folder.program + "/ORB.CFG",
                    testing::SettingsFileOf("D:\\NL\\", "D:\\ARC\\", "NODELIST", c.type, ""));
    // Bytes that do not compress, more than the small disk holds.
    std::mt19937 random(7);
    std::string nodes(400000, '\0');
    for (char& byte : nodes) byte = static_cast<char>(random());
    folder.root.Put("NL/" + folder.Nodelist(), nodes);
    folder.root.Put("ZUZIROD.UDO", "the last run's batch");
    const std::string kind = c.type == "ZIP" ? "Z" : "A";
    const std::string old_archive = "ARC/NODELIST." + kind + testing::OldDay(7).text.substr(1);
    // Inside the namespace the small disk is mounted over ARC; what it holds afterwards is
    // copied out, since it goes with the namespace.
    const std::string script = "mount -t tmpfs -o size=" + c.free_space +
                               " orb-full ARC || exit 77\n"
                               "printf 'old archive' >" +
                               old_archive +
                               "\n"
                               "./PROG/orb -Log -ZapOld\n"
                               "ls ARC >listing\n"
                               "cat " +
                               old_archive + " >old-archive || true\n";
    folder.root.Put("full-disk.sh", script);
    // Where no mount namespace can be made (a chroot, a container), the probe ends with 77 too.
    testing::Spawned run(
        folder.Command("{ unshare --mount --propagation private true || exit 77; } && "
                       "unshare --mount --propagation private sh full-disk.sh"));
    ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
    ASSERT_TRUE(run.status());
    if (WIFEXITED(*run.status()) && WEXITSTATUS(*run.status()) == 77) {
      GTEST_SKIP() << "no file system of our own could be mounted here: " << run.Output();
    }
    EXPECT_NE(run.Output().find("No Archive Made! Old Archives Kept, No ZUZIROD.UDO Written."),
              std::string::npos)
        << run.Output();
    EXPECT_EQ(folder.File("old-archive"), "old archive");
    EXPECT_NE(folder.File("listing").value_or("").find(old_archive.substr(4) + "\n"),
              std::string::npos)
        << "the old archive stays";
    EXPECT_EQ(folder.File("ZUZIROD.UDO"), "the last run's batch") << "left to be handed on";
    EXPECT_EQ(folder.Temporaries(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace orb
