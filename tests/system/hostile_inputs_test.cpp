// Hostile command tails and folders, through whole runs on the fake host: -Config: values that try
// to leave the program folder, folders that are files, link loops and folders nobody may read.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run/archive_step.h"
#include "run_fixture.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

class Hostile : public testing::RunFixture {
 protected:
  bool ShowsPart(const std::string& text) const {
    for (const std::string& line : Lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Ends with the run's cleanups and the archiver, today's nodelist and old files in place.
  void OldFilesAndToday() {
    fake.folder.Put("NL/NODELIST.123", "nodes");
    fake.folder.Put("NL/NODELIST.116", "old nodes");
    PutArchive("ARC/NODELIST.Z16", "NL/NODELIST.116");
    fake.runner.action = [this](std::string_view) {
      PutArchive("ARC/NODELIST.Z23", "NL/NODELIST.123");
    };
  }
};

// The value is joined to the program folder; a "." is refused, doubled separators and colons make
// names that DOS finds nowhere, so only a folder inside the program folder can be reached.
TEST_F(Hostile, AConfigValueStaysInsideTheProgramFolder) {
  WriteSettings();
  WriteSettings("D:\\OUTSIDE\\", "D:\\ARC\\", "NODELIST", "ZIP", "", "../X.CFG");
  WriteSettings("D:\\OUTSIDE\\", "D:\\ARC\\", "NODELIST", "ZIP", "", "../ETC/X.CFG");
  WriteSettings("D:\\SUB\\", "D:\\ARC\\", "NODELIST", "ZIP", "", "SUB/X.CFG");
  struct Case {
    const char* value;
    const char* shows;  // a line of the report, or the nodelist path read
  };
  const Case cases[] = {
      {"..\\X", "\xFE Invalid Filename Specified!"},
      {"..", "\xFE Invalid Filename Specified!"},
      {"\\X", "Config File: D:\\PROG\\\\X.CFG"},
      {"/X", "Config File: D:\\PROG\\/X.CFG"},
      {"\\ETC\\X", "Config File: D:\\PROG\\\\ETC\\X.CFG"},
      {"//ETC/X", "Config File: D:\\PROG\\//ETC/X.CFG"},
      {"D:\\X", "Config File: D:\\PROG\\D:\\X.CFG"},
      {"C:X", "Config File: D:\\PROG\\C:X.CFG"},
      {"*", "Config File: D:\\PROG\\*.CFG"},
      {"~", "Config File: D:\\PROG\\~.CFG"},
      // A folder inside the program folder is the operator's to make: it is allowed.
      {"SUB\\X", "Path To NodeList: D:\\SUB\\"},
      {"sub/x", "Path To NodeList: D:\\SUB\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Reset();
    Start(std::string("-Config:") + c.value);
    EXPECT_TRUE(Shows(c.shows)) << Dump();
    EXPECT_FALSE(ShowsPart("OUTSIDE")) << Dump();
  }
}

// A link in the program folder is followed like a folder; whoever may put one there may as well
// put the settings file itself. This is the one way out, and it is the operator's own.
TEST_F(Hostile, AConfigValueFollowsALinkThatTheOperatorMade) {
  WriteSettings();
  WriteSettings("D:\\OUTSIDE\\", "D:\\ARC\\", "NODELIST", "ZIP", "", "../ETC/X.CFG");
  fs::create_directory_symlink("../ETC", fake.folder.path() / "PROG" / "LINK");
  Start("-Config:LINK\\X");
  EXPECT_TRUE(Shows("Path To NodeList: D:\\OUTSIDE\\")) << Dump();
}

// A folder of the settings that is no folder: a file, a link to itself, a link cycle, a nodelist
// or an old archive that is a link loop or a folder. Each run ends with its report.
TEST_F(Hostile, FoldersThatAreNoFolders) {
  struct Case {
    const char* name;
    std::function<void(const testing::TempFolder&)> make;
    std::string nodelist_path;
    Texts shows;  // lines of the screen
    bool handed_off;
    dos::ExitStatus status;
  };
  const auto loop = [](const testing::TempFolder& folder, const std::string& link) {
    fs::create_symlink(fs::path(link).filename(), folder.path() / link);
  };
  const std::vector<Case> cases = {
      {"the nodelist folder is a file",
       [](const testing::TempFolder& folder) {
         fs::remove_all(folder.path() / "NL");
         folder.Put("NL", "a file");
       },
       "D:\\NL\\",
       {"Path To NodeList Does Not Exist!"},
       false,
       dos::ExitStatus::NoNodelist},
      {"the destination is a file",
       [](const testing::TempFolder& folder) {
         fs::remove_all(folder.path() / "ARC");
         folder.Put("ARC", "a file");
       },
       "D:\\NL\\",
       {"Path To Store Compressed NodeList Does Not Exist!"},
       false,
       dos::ExitStatus::NoNodelist},
      {"the nodelist folder is a link to itself",
       [&](const testing::TempFolder& folder) { loop(folder, "LOOP"); },
       "D:\\LOOP\\",
       {"Path To NodeList Does Not Exist!"},
       false,
       dos::ExitStatus::NoNodelist},
      {"today's nodelist is a link to itself",
       [&](const testing::TempFolder& folder) {
         fs::remove(folder.path() / "NL" / "NODELIST.123");
         loop(folder, "NL/NODELIST.123");
       },
       "D:\\NL\\",
       // There, but it cannot be opened: reported, and last week's list is not taken for it.
       {"Looking For: NODELIST.123 \xFE File Found!",
        "\xFE NODELIST.123 Exists But Cannot Be Read! Nothing Archived Or Removed."},
       false,
       dos::ExitStatus::UnreadableNodelist},
      {"an old archive is a link to itself",
       [&](const testing::TempFolder& folder) {
         fs::remove(folder.path() / "ARC" / "NODELIST.Z16");
         loop(folder, "ARC/NODELIST.Z16");
       },
       "D:\\NL\\",
       {"Looking For: NODELIST.123 \xFE File Found!"},
       true,
       dos::ExitStatus::Done},
      {"an old nodelist is a folder",
       [](const testing::TempFolder& folder) {
         fs::remove(folder.path() / "NL" / "NODELIST.116");
         folder.PutDirectory("NL/NODELIST.116");
       },
       "D:\\NL\\",
       {"Looking For: NODELIST.123 \xFE File Found!"},
       true,
       dos::ExitStatus::Done},
      {"the nodelist folder reached through a link cycle",
       [](const testing::TempFolder& folder) {
         fs::create_directory_symlink(".", folder.path() / "NL" / "SUB");
       },
       "D:\\NL\\SUB\\SUB\\SUB\\SUB\\",
       {"PKZIP D:\\ARC\\NODELIST.Z23 D:\\NL\\SUB\\SUB\\SUB\\SUB\\NODELIST.123"},
       true,
       dos::ExitStatus::Done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    fs::remove(fake.folder.path() / "ZUZIROD.UDO");
    OldFilesAndToday();
    c.make(fake.folder);
    WriteSettings(c.nodelist_path);
    EXPECT_EQ(Start("-Log -ZapNL -ZapOld"), dos::StatusCode(c.status));
    for (const std::string& line : c.shows) EXPECT_TRUE(Shows(line)) << line << "\n" << Dump();
    EXPECT_EQ(Exists("ZUZIROD.UDO"), c.handed_off) << Dump();
    EXPECT_NE(Log().find("==[End ORB]=="), std::string::npos) << Log();
    fs::remove_all(fake.folder.path() / "NL");
    fs::remove_all(fake.folder.path() / "ARC");
    fs::remove_all(fake.folder.path() / "LOOP");
    fake.folder.PutDirectory("NL");
    fake.folder.PutDirectory("ARC");
  }
}

// Runs `body` as a user whom file modes bind. Root is not bound by them, so as root the body
// runs in a child that has given its privileges up; false when that is impossible here.
bool AsUnprivilegedUser(const std::function<void()>& body) {
  if (geteuid() != 0) {
    body();
    return true;
  }
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const gid_t nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(77);
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed";
  return true;
}

TEST_F(Hostile, FoldersThatMayNotBeRead) {
  struct Case {
    const char* name;
    const char* folder;
    fs::perms mode;
    const char* shows;  // the start of a line of the screen
    dos::ExitStatus status;
  };
  // The same bits for everyone: as root the folders belong to root and the run is somebody else.
  const fs::perms search_and_write = fs::perms::owner_write | fs::perms::owner_exec |
                                     fs::perms::group_write | fs::perms::group_exec |
                                     fs::perms::others_write | fs::perms::others_exec;
  const fs::perms read_and_search = fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec;
  const Case cases[] = {
      {"the nodelist folder may not be entered", "NL", fs::perms::none,
       "Looking For: NODELIST.001 \xFE File Not Found!", dos::ExitStatus::NoNodelist},
      // Known names are still found, and older ones deleted; none is found by its case.
      {"the nodelist folder may not be listed", "NL", search_and_write,
       "PKZIP D:\\ARC\\NODELIST.Z23 D:\\NL\\NODELIST.123", dos::ExitStatus::Done},
      {"the destination may not be listed", "ARC", fs::perms::none,
       "Path/File access error in line 0 of module ORB5E", dos::ExitStatus::Failure},
      {"the program folder may not be written", "PROG", read_and_search,
       "Path/File access error in line 0 of module ORB5E", dos::ExitStatus::Failure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    OldFilesAndToday();
    WriteSettings();
    for (const char* folder : {"", "PROG", "NL", "ARC"}) {
      fs::permissions(fake.folder.path() / folder, fs::perms::all);
    }
    fs::permissions(fake.folder.path() / c.folder, c.mode);
    const bool ran = AsUnprivilegedUser([&] {
      EXPECT_EQ(Start("-Log -ZapNL -ZapOld"), dos::StatusCode(c.status));
      bool shown = false;
      for (const std::string& line : Lines()) shown = shown || line.rfind(c.shows, 0) == 0;
      EXPECT_TRUE(shown) << Dump();
    });
    fs::permissions(fake.folder.path() / c.folder, fs::perms::all);
    if (!ran) GTEST_SKIP() << "running as root, and no unprivileged user could be taken on";
    EXPECT_EQ(fake.folder.Read("PROG/ORB.CFG").size(), 131u) << "the settings are untouched";
    fs::remove(fake.folder.path() / "PROG" / "ORB.LOG");
    fs::remove(fake.folder.path() / "ZUZIROD.UDO");
  }
}

}  // namespace
}  // namespace orb
