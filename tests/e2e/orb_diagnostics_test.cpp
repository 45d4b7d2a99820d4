// A run that ends in an unrecoverable error says, beside its screen, which host file failed and
// what the system answered: one line of our own on standard error, for cron's mail, an output
// file or the journal. The screen's transcript stays as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "orb_folder.h"
#include "spawned.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool RunAsRoot() {
  return geteuid() == 0;
}

TEST(Diagnostics, AnUnrecoverableErrorNamesTheHostFileAndTheSystemsAnswer) {
  // Root is bound by no mode, so a folder it may not write is somebody else's run.
  const bool can_give_up_root = std::system("command -v setpriv >/dev/null 2>&1") == 0;
  struct Case {
    const char* name;
    std::string arguments;
    // Plants the fault in the folder and gives the line expected on standard error.
    std::function<std::string(testing::OrbFolder&)> plant;
  };
  const std::vector<Case> cases = {
      {"the current folder may not be written", "-Log",
       [](testing::OrbFolder& folder) {
         for (const char* open : {"PROG", "NL", "ARC", "BIN"}) {
           fs::permissions(folder.root.path() / open, fs::perms::all);
         }
         fs::permissions(folder.root.path() / "PROG" / "ORB.CFG", fs::perms::all);
         fs::permissions(folder.root.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
         // The first file the run writes there is the pending batch.
         return "orb: " + folder.root.Host("ZUZIROD.NEW") + ": Permission denied (failure 75)\n";
       }},
      {"the hand-off batch is a folder (the host refuses it itself)", "-Log",
       [](testing::OrbFolder& folder) {
         folder.root.Put("ZUZIROD.UDO/kept", "");
         return "orb: " + folder.root.Host("ZUZIROD.UDO") +
                ": Path/File access error (failure 75)\n";
       }},
      {"an old archive is read-only (the run will not delete it)", "-Log -ZapOld",
       [](testing::OrbFolder& folder) {
         const std::string old = testing::ArchiveOf(testing::OldDay(7).text);
         folder.root.Put("ARC/" + old, "an old archive");
         fs::permissions(folder.root.path() / "ARC" / old,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return "orb: " + folder.root.Host("ARC/" + old) +
                ": Path/File access error (failure 75)\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::OrbFolder folder;
    folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    const std::string expected = c.plant(folder);
    const bool refused_by_mode =
        (fs::status(folder.root.path()).permissions() & fs::perms::owner_write) == fs::perms::none;
    if (refused_by_mode && RunAsRoot() && !can_give_up_root) {
      fs::permissions(folder.root.path(), fs::perms::owner_all);
      continue;
    }
    const std::string as_user =
        refused_by_mode && RunAsRoot() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // The screen and the line go to files of a folder the run may write.
    testing::Spawned run(folder.Command(as_user + "./PROG/orb " + c.arguments +
                                        " >BIN/orb.out 2>BIN/orb.err </dev/null"));
    ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
    fs::permissions(folder.root.path(), fs::perms::owner_all);
    EXPECT_EQ(folder.File("BIN/orb.err"), expected);
    // The screen ends with the fatal stop's report, as ever, and the line is not on it.
    const std::string screen = folder.File("BIN/orb.out").value_or("");
    const std::size_t last_line = screen.rfind('\n', screen.size() - 2);
    EXPECT_TRUE(screen.substr(last_line + 1)
                    .starts_with("Path/File access error in line 0 of module ORB5E    at address "))
        << screen;
    EXPECT_EQ(screen.find("orb: "), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace orb
