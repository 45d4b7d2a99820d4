// The built program on a day whose nodelist changed after it was archived: a list archived
// while it was still being written and made whole later, or corrected under the same name.
// Only an archive that holds this very list is "Already Compressed!"; any other is made again,
// as on a new day, and handed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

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

// The names in the archive folder.
std::vector<std::string> ArchiveFolder(const testing::OrbFolder& folder) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : folder.root.Snapshot()) {
    if (name.starts_with("ARC/")) names.push_back(name.substr(4));
  }
  return names;
}

// Today's archive for ZIP or, with settings of type ARC, for ARC.
std::string ArchiveOfKind(const testing::OrbFolder& folder, bool zip) {
  if (zip) return folder.Archive();
  folder.root.Put("PROG/ORB.CFG",
                  testing::SettingsFileOf("D:\\NL\\", "D:\\ARC\\", "NODELIST", "ARC", ""));
  return "NODELIST.A" + folder.Archive().substr(10);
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
      const std::string archive = ArchiveOfKind(folder, zip);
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

// An archive of today's name left from another list (the day 100 days before, or last year's
// day of the same number): it is no archive of this list. With -ZapOld, which asks that old
// archives go, the archive handed on holds this list alone, and the old one comes back as it was
// when the archiver makes nothing; without it, the archiver adds the list to it, as an update
// does, and every entry of the list's name holds the list.
TEST(ChangedList, AnArchiveOfAnotherListUnderTodaysNameHoldsThisListAloneWithZapOld) {
  const std::string list = testing::NodelistText(4);
  for (const bool zip : {true, false}) {
    for (const char* arguments : {"-Log -ZapOld", "-Log", "-Log -ZapOld, the archiver failing"}) {
      SCOPED_TRACE(std::string(zip ? "ZIP " : "ARC ") + arguments);
      const bool zap_old = std::string(arguments).find("-ZapOld") != std::string::npos;
      const bool failing = std::string(arguments).find("failing") != std::string::npos;
      testing::OrbFolder folder;
      const std::string archive = ArchiveOfKind(folder, zip);
      if (failing) folder.PutTool(zip ? "pkzip" : "pkpak", "#!/bin/sh\nexit 1\n");
      const std::string other =
          folder.Nodelist() == "NODELIST.365" ? "NODELIST.364" : "NODELIST.365";
      folder.root.Put("NL/" + folder.Nodelist(), list);
      const std::string old_archive =
          testing::ArchiveHoldingFiles(zip, {{other, testing::NodelistText(3)}});
      folder.root.Put("ARC/" + archive, old_archive);
      testing::Spawned run(
          folder.Command(std::string("./PROG/orb ") + (zap_old ? "-Log -ZapOld" : "-Log")));
      ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
      EXPECT_EQ(run.Output().find("Already Compressed!"), std::string::npos) << run.Output();
      if (failing) {
        EXPECT_TRUE(folder.File("ARC/" + archive) == old_archive) << "the old archive is back";
        EXPECT_EQ(folder.File("ZUZIROD.UDO"), std::nullopt);
        EXPECT_EQ(folder.File("ZUZIROD.NEW"), std::nullopt);
        EXPECT_EQ(ArchiveFolder(folder), std::vector<std::string>{archive});
        continue;
      }
      EXPECT_EQ(folder.File("ZUZIROD.UDO"), run::HandoffBatch(folder.Nodelist(), archive))
          << run.Output();
      const auto held = testing::FilesHeld(zip, folder.File("ARC/" + archive).value_or(""));
      ASSERT_TRUE(held) << "the archive reads back whole";
      std::vector<std::string> names;
      for (const testing::HeldFile& file : *held) {
        names.push_back(file.name);
        if (file.name == folder.Nodelist()) {
          EXPECT_TRUE(file.content == list);
        }
      }
      const auto Sorted = [](std::vector<std::string> them) {
        std::sort(them.begin(), them.end());
        return them;
      };
      const std::vector<std::string> expected =
          zap_old ? std::vector<std::string>{folder.Nodelist()}
                  : std::vector<std::string>{folder.Nodelist(), other};
      // pkpak keeps an ARC archive's entries in name order, as arc does.
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, Sorted(expected));
      EXPECT_EQ(ArchiveFolder(folder), std::vector<std::string>{archive}) << "nothing set aside";
    }
  }
}

}  // namespace
}  // namespace orb
