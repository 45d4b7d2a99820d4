// The built program on a day whose nodelist changed after it was archived: a list archived
// while it was still being written and made whole later, or corrected under the same name.
// Only an archive that holds this very list is "Already Compressed!"; any other is made again,
// as on a new day, and handed on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "archive_listings.h"
#include "made_archives.h"
#include "orb_folder.h"
#include "spawned.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Unzipped(const testing::OrbFolder& folder) {
  const std::string command = "unzip -p '" + folder.root.Host("ARC/" + folder.Archive()) + "' >'" +
                              folder.root.Host("unzipped") + "' 2>/dev/null";
  return std::system(command.c_str()) == 0 ? folder.File("unzipped").value_or("") : "";
}

TEST(ChangedList, IsArchivedAgainAndHandedOnUnlessItIsTheListArchived) {
  const std::string whole = testing::NodelistText(3);
  std::string corrected = whole;
  corrected[corrected.size() / 2] = corrected[corrected.size() / 2] == '1' ? '2' : '1';
  const struct {
    const char* what;
    std::string first, second;
    bool archived_again;
  } cases[] = {
      {"a list archived half written, whole later", whole.substr(0, whole.size() / 3), whole, true},
      {"a list corrected under the same name, of the same size", whole, corrected, true},
      {"the very list archived (the ordinary second run)", whole, whole, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::OrbFolder folder;
    folder.root.Put("NL/" + folder.Nodelist(), c.first);
    testing::Spawned first(folder.Command("./PROG/orb -Log -ZapOld"));
    ASSERT_TRUE(first.GroupEnded(60s)) << first.Output();
    ASSERT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff()) << first.Output();
    // The hand-off runner took the first batch.
    fs::rename(folder.root.path() / "ZUZIROD.UDO", folder.root.path() / "ZUZIROD.UDO.done");

    folder.root.Put("NL/" + folder.Nodelist(), c.second);
    testing::Spawned second(folder.Command("./PROG/orb -Log -ZapOld"));
    ASSERT_TRUE(second.GroupEnded(60s)) << second.Output();
    const std::string compressed = "D:\\ARC\\" + folder.Archive() + " Already Compressed!";
    const std::string log = folder.File("PROG/ORB.LOG").value_or("");
    if (c.archived_again) {
      EXPECT_EQ(second.Output().find(compressed), std::string::npos) << second.Output();
      EXPECT_NE(second.Output().find("Compressing: " + folder.Nodelist()), std::string::npos)
          << second.Output();
      EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff()) << second.Output();
      EXPECT_TRUE(Unzipped(folder) == c.second) << "the archive holds the list as it is now";
    } else {
      EXPECT_NE(second.Output().find(compressed), std::string::npos) << second.Output();
      EXPECT_EQ(folder.File("ZUZIROD.UDO"), std::nullopt) << "handed on once only";
      EXPECT_NE(log.find(" " + folder.Nodelist() + " Already Compresed!"), std::string::npos)
          << log;
    }
    EXPECT_EQ(folder.File("ZUZIROD.NEW"), std::nullopt);
  }
}

// An archive of today's name that holds the list's name twice, one copy stale (a list archived
// again by an archiver that kept the other): it is no archive of this list, so the run archives
// it again, and the archive it hands on holds the name once, with the list as it is.
TEST(ChangedList, AnArchiveOfTheListsNameTwiceIsHandedOnHoldingItOnce) {
  const std::string list = testing::NodelistText(4);
  const std::string stale = testing::NodelistText(3);
  for (const bool zip : {true, false}) {
    for (const bool stale_first : {false, true}) {
      SCOPED_TRACE(std::string(zip ? "ZIP" : "ARC") + (stale_first ? ", stale first" : ""));
      testing::OrbFolder folder;
      const std::string archive =
          zip ? folder.Archive() : "NODELIST.A" + folder.Archive().substr(10);
      if (!zip) {
        folder.root.Put("PROG/ORB.CFG",
                        testing::SettingsFileOf("D:\\NL\\", "D:\\ARC\\", "NODELIST", "ARC", ""));
      }
      folder.root.Put("NL/" + folder.Nodelist(), list);
      folder.root.Put(
          "ARC/" + archive,
          testing::ArchiveHoldingFiles(zip, {{folder.Nodelist(), stale_first ? stale : list},
                                             {folder.Nodelist(), stale_first ? list : stale}}));
      testing::Spawned run(folder.Command("./PROG/orb -Log"));
      ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
      EXPECT_EQ(run.Output().find("Already Compressed!"), std::string::npos) << run.Output();
      EXPECT_EQ(folder.File("ZUZIROD.UDO"), run::HandoffBatch(folder.Nodelist(), archive))
          << run.Output();
      const auto held = testing::FilesHeld(zip, folder.File("ARC/" + archive).value_or(""));
      ASSERT_TRUE(held) << "the archive reads back whole";
      ASSERT_EQ(held->size(), 1u);
      EXPECT_EQ(held->front().name, folder.Nodelist());
      EXPECT_TRUE(held->front().content == list) << "the entry holds the list as it is";
    }
  }
}

}  // namespace
}  // namespace orb
