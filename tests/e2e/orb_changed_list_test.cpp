// The built program on a day whose nodelist changed after it was archived: a list archived
// while it was still being written and made whole later, or corrected under the same name.
// Only an archive that holds this very list is "Already Compressed!"; any other is made again,
// as on a new day, and handed on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "archive_listings.h"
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

}  // namespace
}  // namespace orb
