// The program folder: the folder of the path the program was started by, exactly that host
// folder, whatever other spellings of it a case-insensitive lookup could find.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_names.h"
#include "hosts/posix/posix_files.h"
#include "hosts/posix/posix_process.h"
#include "orb_folder.h"
#include "spawned.h"
#include "temp_folder.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using posix::StartedProgramPath;

void MakeExecutable(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

TEST(StartedProgramPath, IsThePathTheProgramWasStartedBy) {
  testing::TempFolder root;
  root.Put("opt/orb", "program");
  MakeExecutable(root.path() / "opt/orb");
  root.Put("other/orb", "another program");
  MakeExecutable(root.path() / "other/orb");
  root.PutDirectory("site");
  fs::create_symlink(root.path() / "opt/orb", root.path() / "site/orb");
  const std::string running = root.Host("opt/orb");
  const std::string start = root.Host("site");
  struct Case {
    const char* name;
    std::string started_as;
    std::string search_path;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"a link, by its full name", root.Host("site/orb"), "", root.Host("site/orb")},
      {"relative to the start folder", "./orb", "", root.Host("site/orb")},
      {"with dots on the way", "../site/./orb", "", root.Host("site/orb")},
      {"a bare name on PATH", "orb", "/nonexistent:" + root.Host("site"), root.Host("site/orb")},
      {"an empty PATH entry is the start folder", "orb", "/nonexistent::", root.Host("site/orb")},
      {"a bare name found nowhere", "orb", "/nonexistent", running},
      {"a name that is another program", root.Host("other/orb"), "", running},
      {"a name that is not there", root.Host("site/gone"), "", running},
      {"no name at all", "", "", running},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix::StartedProgramPath(c.started_as, start, c.search_path, running), c.expected)
        << c.name;
  }
  EXPECT_EQ(posix::StartedProgramPath("orb", start, root.Host("site"), std::nullopt), std::nullopt);
}

TEST(PinnedProgramFolder, NamesUnderItAreNeverLookedUpAgain) {
  testing::TempFolder root;
  root.Put("prog/ORB.CFG", "real");
  root.Put("PROG/ORB.CFG", "planted");
  posix::PosixFiles files{dos::DriveTable{}};
  files.PinProgramFolder(root.Host("prog"));
  const std::string dos_folder = posix::HostPathToDos(root.Host("PROG"));
  const auto path = files.HostPath(dos_folder + "\\ORB.CFG");
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value, root.Host("prog/ORB.CFG"));
  // A name outside it, or the folder's own name, is looked up as ever.
  EXPECT_EQ(files.HostPath(dos_folder + "X\\ORB.CFG").error, 76);
  EXPECT_EQ(files.HostPath(dos_folder).value, root.Host("PROG"));

  // A folder whose name has no code page 437 form is found by the form its path reaches the
  // system in.
  root.Put("jo\xC3\xA3o/ORB.CFG", "real");
  files.PinProgramFolder(root.Host("jo\xC3\xA3o"));
  const std::string odd = dos::UpperCase(posix::HostPathToDos(root.Host("jo\xC3\xA3o")));
  EXPECT_EQ(files.HostPath(odd + "\\ORB.CFG").value, root.Host("jo\xC3\xA3o/ORB.CFG"));
}

class ProgramFolder : public ::testing::Test {
 protected:
  // Runs the command in the folder and gives its output once every process has ended.
  static std::string RunToEnd(const testing::OrbFolder& folder, const std::string& command) {
    testing::Spawned run(folder.Command(command));
    EXPECT_TRUE(run.GroupEnded(60s)) << run.Output();
    return run.Output();
  }
  static bool Archived(const testing::OrbFolder& folder) {
    return fs::exists(folder.root.path() / "ARC" / folder.Archive());
  }
};

// A folder spelt like the program folder in another case, planted beside it, is never taken
// for it: not for ORB.CFG, not for ORB.LOG.
TEST_F(ProgramFolder, APlantedSpellingBesideItIsNeverUsed) {
  testing::OrbFolder folder("prog");
  folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
  folder.root.PutDirectory("PROG");
  const std::string output = RunToEnd(folder, "./prog/orb -Log");
  EXPECT_TRUE(Archived(folder)) << output;
  EXPECT_TRUE(fs::exists(folder.root.path() / "prog" / "ORB.LOG"));
  EXPECT_TRUE(fs::is_empty(folder.root.path() / "PROG"));
}

// Its parent may be entered but not listed: the settings beside the program are still read.
TEST_F(ProgramFolder, AParentThatMayNotBeListed) {
  testing::OrbFolder folder("prog");
  folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
  folder.root.PutDirectory("WORK");
  for (const char* open : {"prog", "NL", "ARC", "BIN", "WORK"}) {
    fs::permissions(folder.root.path() / open, fs::perms::all);
  }
  fs::permissions(folder.root.path() / "prog" / "ORB.CFG", fs::perms::all);
  // Root is bound by no mode, so then the run is somebody else's.
  const bool root_user = geteuid() == 0;
  if (root_user && std::system("command -v setpriv >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "running as root without setpriv to give the privileges up";
  }
  fs::permissions(folder.root.path(),
                  root_user ? fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec
                            : fs::perms::owner_write | fs::perms::owner_exec);
  const std::string as_user =
      root_user ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string output = RunToEnd(folder, "cd WORK && " + as_user + "../prog/orb -Log");
  fs::permissions(folder.root.path(), fs::perms::owner_all);
  EXPECT_TRUE(Archived(folder)) << output;
  EXPECT_EQ(folder.File("WORK/ZUZIROD.UDO"), folder.Handoff()) << output;
}

// A program folder whose host path no DOS name could hold, by a character DOS refuses in a name
// or by a length that takes ORB.CFG's name past 80 characters, holds its own files all the same:
// under cron the run finds its settings, its log and a -Config: file there, and the screen and
// the log show the folder in its DOS form.
TEST_F(ProgramFolder, AnyHostPathHoldsItsOwnFiles) {
  std::vector<std::string> names;
  for (const char odd : std::string(";,=+[]\"<>|:")) names.push_back(std::string("site") + odd);
  names.push_back("site-" + std::string(72, 'l'));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    testing::OrbFolder folder(name);
    folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    folder.root.PutDirectory("ARC2");
    folder.root.Put(name + "/OTHER.CFG", testing::SettingsFile("D:\\NL\\", "D:\\ARC2\\"));
    const std::string output = RunToEnd(folder, folder.Orb() + " -Log -Config:OTHER");
    EXPECT_TRUE(fs::exists(folder.root.path() / "ARC2" / folder.Archive())) << output;
    EXPECT_TRUE(fs::exists(folder.root.path() / name / "ORB.LOG")) << output;

    // A -Config: file that is not there is named by the folder's DOS form, on the screen (its
    // rows run on past 80 columns) and in the log.
    const std::string missing =
        dos::UpperCase(posix::HostPathToDos(folder.root.Host(name))) + "\\GONE.CFG";
    std::string screen = RunToEnd(folder, folder.Orb() + " -Log -Config:GONE");
    std::erase(screen, '\n');
    EXPECT_NE(screen.find("Config File: " + missing), std::string::npos) << screen;
    EXPECT_NE(folder.File(name + "/ORB.LOG")
                  .value_or("")
                  .find(" Specified Config File Not Found! Config File: " + missing + "\r\n"),
              std::string::npos);
  }
}

// An operator installs the program once and links it into each site folder: each site's run
// takes the settings beside its link, however the link is started.
TEST_F(ProgramFolder, StartedThroughALinkItIsTheLinksFolder) {
  testing::OrbFolder folder("SITE");
  folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
  folder.root.PutDirectory("OPT");
  fs::rename(folder.root.path() / "SITE" / "orb", folder.root.path() / "OPT" / "orb");
  fs::create_symlink(folder.root.path() / "OPT" / "orb", folder.root.path() / "SITE" / "orb");
  for (const std::string& command :
       {std::string("./SITE/orb -Log"), std::string("PATH=\"$PWD/SITE:$PATH\" orb -Log")}) {
    SCOPED_TRACE(command);
    fs::remove(folder.root.path() / "ARC" / folder.Archive());
    fs::remove(folder.root.path() / "SITE" / "ORB.LOG");
    const std::string output = RunToEnd(folder, command);
    EXPECT_TRUE(Archived(folder)) << output;
    EXPECT_TRUE(fs::exists(folder.root.path() / "SITE" / "ORB.LOG"));
    EXPECT_FALSE(fs::exists(folder.root.path() / "OPT" / "ORB.LOG"));
  }
}

}  // namespace
}  // namespace orb
