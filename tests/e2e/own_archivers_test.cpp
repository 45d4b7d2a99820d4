// The built program with its own archivers and no others: on a PATH without zip and arc, a run
// makes whole ZIP and ARC archives of today's nodelist, read back with unzip and arc.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive_listings.h"
#include "orb_folder.h"
#include "spawned.h"

namespace orb {
namespace {

using testing::ShellQuoted;

TEST(OwnArchivers, ARunWithNoZipOrArcOnPathMakesWholeArchives) {
  const struct {
    const char* type;
    char letter;          // of the archive's extension
    const char* checker;  // tests the archive; {} stands for it
  } cases[] = {{"ZIP", 'Z', "unzip -tqq {}"}, {"ARC", 'A', "arc t {}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    testing::OrbFolder folder;
    folder.root.Put("PROG/ORB.CFG",
                    testing::SettingsFileOf("D:\\NL\\", "D:\\ARC\\", "NODELIST", c.type, ""));
    const std::string nodelist = testing::NodelistText(7, 20000);
    folder.root.Put("NL/" + folder.Nodelist(), nodelist);
    // The only programs on PATH: links to the built archivers.
    for (const char* tool : {"pkzip", "pkpak"}) {
      std::filesystem::create_symlink(std::string(ORB_BUILD_DIR) + "/" + tool,
                                      folder.root.path() / "BIN" / tool);
    }
    const std::string environment = "cd " + ShellQuoted(folder.root.Host()) +
                                    " && export ORB_DRIVE_D=" + ShellQuoted(folder.root.Host()) +
                                    " PATH=" + ShellQuoted(folder.root.Host("BIN")) +
                                    " ASAN_OPTIONS=verify_asan_link_order=0 && ";
    ASSERT_NE(testing::RunCommand(environment + "command -v zip || command -v arc").exit_code, 0)
        << "zip or arc is on the run's PATH";

    const testing::CommandResult run = testing::RunCommand(environment + "./PROG/orb -Log");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const std::string archive = "ARC/NODELIST." + std::string(1, c.letter) +
                                folder.Archive().substr(folder.Archive().size() - 2);
    ASSERT_TRUE(std::filesystem::exists(folder.root.path() / archive)) << run.output;
    std::string check = c.checker;
    check.replace(check.find("{}"), 2, ShellQuoted(folder.root.Host(archive)));
    const testing::CommandResult checked = testing::RunCommand(check + " 2>&1");
    EXPECT_EQ(checked.exit_code, 0) << checked.output;
    if (c.letter == 'A') {
      EXPECT_NE(checked.output.find("No errors detected"), std::string::npos) << checked.output;
    }
    EXPECT_TRUE(folder.File("ZUZIROD.UDO").has_value()) << run.output;
    EXPECT_EQ(folder.Temporaries(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace orb
