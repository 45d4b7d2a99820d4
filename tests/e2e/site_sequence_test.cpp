// The README's site in a few commands, as a newcomer types them: the site user's commands, read
// from the README itself, run for the current user in an empty folder standing for /srv/fido,
// `orb -Setup` filled in a real terminal, until the first archive is made and handed on. The
// user and the scheduler need root and are not run; orb(1) gives the same sequence.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orb_folder.h"
#include "program_files.h"
#include "spawned.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The lines of the fenced block that follows the README's line `marker`.
std::vector<std::string> ReadmeBlock(const std::string& marker) {
  std::ifstream in(fs::path(ORB_SOURCE_DIR) / "README.md");
  std::vector<std::string> lines;
  bool marked = false;
  bool in_block = false;
  for (std::string line; std::getline(in, line);) {
    if (line == marker) {
      marked = true;
    } else if (marked && line.starts_with("```")) {
      if (in_block) break;
      in_block = true;
    } else if (in_block) {
      lines.push_back(line);
    }
  }
  return lines;
}

const char* const kAsRoot = "<!-- site sequence: the user, as root -->";
const char* const kAsTheUser = "<!-- site sequence: as the site's user -->";
const char* const kScheduler = "<!-- site sequence: the scheduler, as root -->";

// The lines of the .nf ... .fi blocks of orb(1)'s section of the site, as typed.
std::vector<std::string> ManualSiteLines() {
  std::ifstream in(fs::path(ORB_SOURCE_DIR) / "doc" / "orb.1");
  std::vector<std::string> lines;
  bool in_section = false;
  bool in_block = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH")) in_section = line == ".SH SETTING UP A SITE";
    if (!in_section) continue;
    if (line == ".nf") {
      in_block = true;
    } else if (line == ".fi") {
      in_block = false;
    } else if (in_block && !line.starts_with(".")) {
      lines.push_back(Replaced(Replaced(Replaced(line, "\\&", ""), "\\-", "-"), "\\e", "\\"));
    }
  }
  return lines;
}

TEST(SiteSequence, TheManualGivesTheReadmesSequence) {
  std::vector<std::string> readme;
  for (const char* marker : {kAsRoot, kAsTheUser, kScheduler}) {
    const std::vector<std::string> block = ReadmeBlock(marker);
    EXPECT_FALSE(block.empty()) << "no block after " << marker;
    readme.insert(readme.end(), block.begin(), block.end());
  }
  EXPECT_EQ(ManualSiteLines(), readme);
}

// From an empty site folder to the first archive in the archive folder, the batch handed on
// (ZUZIROD.UDO.done) and the archive copied into the file area by the example ORBMaint.
TEST(SiteSequence, TheSiteUsersCommandsMakeTheFirstArchiveAndHandOff) {
  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const std::vector<std::string> commands = ReadmeBlock(kAsTheUser);
  ASSERT_FALSE(commands.empty());
  testing::TempFolder root;
  root.PutDirectory("srv/fido");
  // The package's examples as it installs them, not executable; the program is the build's.
  root.PutDirectory("usr/share/doc/orb");
  for (const char* example : {"ORBMaint.example", "orb.env"}) {
    const fs::path installed = root.path() / "usr/share/doc/orb" / example;
    fs::copy_file(fs::path(ORB_SOURCE_DIR) / "contrib" / example, installed);
    fs::permissions(installed, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::others_read);
  }
  std::string script = "set -e\n";
  for (const std::string& command : commands) {
    std::string line = Replaced(command, "/usr/bin/orb", ORB_BINARY);
    line = Replaced(line, "/usr/share/", root.Host("usr/share/"));
    script += Replaced(line, "/srv/", root.Host("srv/")) + "\n";
  }
  root.Put("site.sh", script);

  // The whole sequence must count one day: the list is of the day the form is filled on.
  const std::string day = testing::DayTextForARun(60s);
  const std::string year = std::to_string(testing::DayBack(0).tm_year + 1900);
  testing::TmuxSession tmux(testing::RecordingStatus(
      "cd " + testing::ShellQuoted(root.Host()) +
          " && export PATH=" + testing::ShellQuoted(std::string(ORB_BUILD_DIR) + ":/usr/bin:/bin") +
          " ASAN_OPTIONS=verify_asan_link_order=0 && sh site.sh",
      root.path() / "STATUS"));
  ASSERT_TRUE(tmux.WaitFor("Enter Full Path To Nodelist Files", 20s)) << tmux.Dump();
  ASSERT_TRUE(tmux.WaitForRawKeys()) << tmux.Dump();
  // The day's nodelist arrives while the operator fills the form.
  const testing::CommandResult made = testing::RunCommand(
      "sh " + testing::ShellQuoted(std::string(ORB_SOURCE_DIR) + "/scripts/make-nodelist") + " " +
      year + " " + std::to_string(std::stoi(day)) + " 300 >" +
      testing::ShellQuoted(root.Host("srv/fido/NODELIST/" + testing::NodelistOf(day))));
  ASSERT_EQ(made.exit_code, 0) << made.output;

  // The values the README gives; the folders are there, so no field asks to create one.
  for (const char* value : {"D:\\NODELIST\\", "D:\\ARCHIVE\\", "NODELIST"}) {
    tmux.Keys(value, true);
    tmux.Keys("Enter");
  }
  ASSERT_TRUE(tmux.WaitFor("Compression Type To Use (ZIP or ARC)", 20s)) << tmux.Dump();
  tmux.Keys("ZIP", true);
  tmux.Keys("Escape");
  ASSERT_TRUE(testing::WaitForFile(root.path() / "STATUS", 60s)) << tmux.Dump();
  EXPECT_EQ(root.Read("STATUS"), "0\n") << tmux.Dump();

  EXPECT_EQ(root.Read("srv/fido/ORB.CFG"),
            testing::SettingsFile("D:\\NODELIST\\", "D:\\ARCHIVE\\"));
  const std::string archive = testing::ArchiveOf(day);
  EXPECT_EQ(testing::ArchiveCheck(root.Host("srv/fido/ARCHIVE/" + archive)), "OK");
  EXPECT_TRUE(testing::Capture("unzip -p " +
                               testing::ShellQuoted(root.Host("srv/fido/ARCHIVE/" + archive))) ==
              root.Read("srv/fido/NODELIST/" + testing::NodelistOf(day)))
      << "the archive does not hold the nodelist";
  EXPECT_EQ(root.Read("srv/fido/ZUZIROD.UDO.done"),
            run::HandoffBatch(testing::NodelistOf(day), archive));
  EXPECT_TRUE(root.Read("srv/fido/files/" + archive) == root.Read("srv/fido/ARCHIVE/" + archive))
      << "the file area does not hold the archive";
  EXPECT_NE(root.Read("srv/fido/ORB.LOG").find(" Creating: ZUZirod.UDO\r\n"), std::string::npos);
}

}  // namespace
}  // namespace orb
