// Every command in the EXAMPLES of every manual page runs as the page spells it, in a site of
// its own: the page's /srv/fido is a temporary folder, and the site's link to orb comes first on
// PATH, then the build folder (for orbmaint-run and the stand-in archivers). A command a page
// gains or changes must be added to the table below, with what it has to leave behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "manual_page.h"
#include "orb_folder.h"
#include "program_files.h"
#include "spawned.h"
#include "temp_folder.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::Replaced;
using testing::Typed;

// The lines of the .nf ... .fi blocks of a page's EXAMPLES section, as typed.
std::vector<std::string> ExampleCommands(const fs::path& page) {
  std::ifstream in(page);
  std::vector<std::string> commands;
  bool in_examples = false, in_block = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH")) in_examples = line == ".SH EXAMPLES";
    if (!in_examples) continue;
    if (line == ".nf") in_block = true;
    if (line == ".fi") in_block = false;
    if (in_block && !line.starts_with(".") && !line.empty()) commands.push_back(Typed(line));
  }
  return commands;
}

// What a command of a page must do. A cron line is run as cron runs it: its command after the
// five time fields and the user, with the NAME=value lines before it.
struct Example {
  const char* page;
  const char* command;
  const char* not_run;  // why a command is not run here; nullptr: it is run
  bool drive_d;         // D: mapped by the operator's environment, for a command that maps none
  int status;
  std::vector<std::string> left;  // files it must leave under the site ({dd}: today's, as Z{dd})
  const char* said;               // a text its output must hold, or nullptr
};

const std::vector<Example>& Examples() {
  static const std::vector<Example> examples = {
      {"orb.1",
       "ORB_DRIVE_D=/srv/fido orb -Log -ZapNL -ZapOld",
       nullptr,
       false,
       0,
       {"ARCHIVE/NODELIST.Z{dd}", "ZUZIROD.UDO", "ORB.LOG"},
       "Compressing: NODELIST."},
      {"orb.1",
       "orb -Config:NET2 -Nodelist:NODEDIFF -Log",
       nullptr,
       true,
       0,
       {"ARCHIVE/NODEDIFF.Z{dd}", "ORB.LOG"},
       "Compressing: NODEDIFF."},
      {"orb.1", "orb -Help -ZapOld", nullptr, false, 0, {}, "Usage: ORB -ZAPOLD"},
      {"orb.1",
       "PATH=/usr/local/bin:/usr/bin:/bin",
       "a setting of the cron line below",
       false,
       0,
       {},
       nullptr},
      {"orb.1",
       "30 6 * * * fido cd /srv/fido && ORB_DRIVE_D=/srv/fido ORB_FILE_AREA=/srv/fido/files sh -c "
       "'(date -R; ./orb -Log -ZapNL -ZapOld && exec orbmaint-run) >>orb.out 2>&1 || { s=$?; echo "
       "\"ORB in $PWD ended with status $s; the end of orb.out:\"; tail -n 40 orb.out; exit $s; }'",
       nullptr,
       false,
       0,
       {"ARCHIVE/NODELIST.Z{dd}", "ZUZIROD.UDO.done", "files/NODELIST.Z{dd}"},
       nullptr},
      {"orb.1",
       "systemctl enable --now orb@fido.timer",
       "it needs systemd and root",
       false,
       0,
       {},
       nullptr},
      {"orbmaint-run.1",
       "cd /srv/fido && export ORB_DRIVE_D=/srv/fido ORB_FILE_AREA=/srv/fido/files && ./orb -Log "
       "-ZapNL -ZapOld && orbmaint-run",
       nullptr,
       false,
       0,
       {"ZUZIROD.UDO.done", "files/NODELIST.Z{dd}", "files/ANNOUNCE.TXT"},
       "orbmaint-run: done"},
      {"pkzip.1",
       "pkzip -ex /srv/fido/ARCHIVE/NODELIST.Z23 /srv/fido/NODELIST/NODELIST.123",
       nullptr,
       false,
       0,
       {"ARCHIVE/NODELIST.Z23"},
       nullptr},
      {"pkpak.1",
       "pkpak -OC -A /srv/fido/ARCHIVE/NODELIST.A23 /srv/fido/NODELIST/NODELIST.123",
       nullptr,
       false,
       0,
       {"ARCHIVE/NODELIST.A23"},
       nullptr},
  };
  return examples;
}

// The site the pages speak of: the link to orb, ORB.CFG and NET2.CFG with D: as the site
// folder, today's NODELIST and NODEDIFF, the pages' NODELIST.123, the example maintenance
// program and its file area.
class Site {
 public:
  Site() {
    for (const char* folder : {"NODELIST", "ARCHIVE", "files"}) root.PutDirectory(Relative(folder));
    fs::create_symlink(ORB_BINARY, Path("orb"));
    const std::string settings = testing::SettingsFile("D:\\NODELIST\\", "D:\\ARCHIVE\\");
    root.Put(Relative("ORB.CFG"), settings);
    root.Put(Relative("NET2.CFG"), settings);
    // Today's lists are dated by their first line, as real ones are, and keep the disk's time,
    // as the archive the run makes gets: the hand-off holds the two against each other.
    root.PutWithDiskTime(Relative("NODELIST/NODELIST." + day_),
                         testing::ListHeader() + "nodes of today\r\n");
    root.PutWithDiskTime(Relative("NODELIST/NODEDIFF." + day_),
                         testing::ListHeader() + "changes of today\r\n");
    root.Put(Relative("NODELIST/NODELIST.123"), "nodes of day 123\r\n");
    fs::copy_file(fs::path(ORB_SOURCE_DIR) / "contrib" / "ORBMaint.example", Path("ORBMaint"));
    fs::permissions(Path("ORBMaint"), fs::perms::owner_all);
  }

  static std::string Relative(const std::string& name) { return "srv/fido/" + name; }
  fs::path Path(const std::string& name) const { return root.path() / Relative(name); }
  std::string Day() const { return day_; }

  // `command` with /srv under the temporary root, in the site folder, D: mapped to it when
  // `drive_d`; `setting` is a cron file's NAME=value line before it.
  std::string Shell(const std::string& command, bool drive_d, const std::string& setting) const {
    const std::string site = root.Host("srv/fido");
    std::string path = site + ":" + ORB_BUILD_DIR + ":/usr/bin:/bin";
    std::string prefix;
    if (!setting.empty()) {
      prefix = Replaced(setting, "/usr/local/bin", site + ":" + ORB_BUILD_DIR) + " && ";
      path.clear();
    }
    return "unset ORB_DRIVE_D ORB_FILE_AREA; cd " + testing::ShellQuoted(site) + " && export " +
           (drive_d ? "ORB_DRIVE_D=" + testing::ShellQuoted(site) + " " : std::string()) +
           (path.empty() ? "" : "PATH=" + path + " ") +
           "ASAN_OPTIONS=verify_asan_link_order=0 && " + prefix + "export PATH && " +
           Replaced(command, "/srv/", root.Host("srv/"));
  }

  testing::TempFolder root;

 private:
  std::string day_ = testing::DayTextForARun();
};

std::vector<std::string> Pages() {
  std::vector<std::string> pages;
  for (const auto& entry : fs::directory_iterator(fs::path(ORB_SOURCE_DIR) / "doc")) {
    if (entry.path().extension() == ".1") pages.push_back(entry.path().filename().string());
  }
  return pages;
}

TEST(ManualExamples, EveryPageHasItsCommandsInTheTable) {
  for (const std::string& page : Pages()) {
    SCOPED_TRACE(page);
    std::vector<std::string> listed;
    for (const Example& example : Examples()) {
      if (example.page == page) listed.emplace_back(example.command);
    }
    EXPECT_EQ(ExampleCommands(fs::path(ORB_SOURCE_DIR) / "doc" / page), listed);
  }
}

// The cron line of orb(1) is the shipped cron file's: a change to one is made to the other.
TEST(ManualExamples, TheCronLineOfTheManualIsTheShippedOne) {
  std::ifstream in(fs::path(ORB_SOURCE_DIR) / "contrib" / "cron" / "orb");
  std::vector<std::string> shipped;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') shipped.push_back(line);
  }
  std::vector<std::string> manual;
  for (const std::string& command : ExampleCommands(fs::path(ORB_SOURCE_DIR) / "doc/orb.1")) {
    if (command.starts_with("PATH=") || command.starts_with("30 6 ")) manual.push_back(command);
  }
  EXPECT_EQ(manual, shipped);
}

TEST(ManualExamples, EveryCommandRunsAsWritten) {
  static const std::regex cron_entry(R"(^(\S+\s+){6}(.*)$)");
  std::string setting;
  for (const Example& example : Examples()) {
    SCOPED_TRACE(std::string(example.page) + ": " + example.command);
    const std::string command = example.command;
    if (example.not_run) {
      if (command.starts_with("PATH=")) setting = command;
      continue;
    }
    Site site;
    std::smatch match;
    const bool cron = std::regex_match(command, match, cron_entry) && command.starts_with("30 6");
    const std::string shell = site.Shell(cron ? std::string(match[2]) : command, example.drive_d,
                                         cron ? setting : std::string());
    const testing::CommandResult result = testing::RunCommand(shell, 60s);
    std::string output = result.output;
    if (fs::exists(site.Path("orb.out"))) output += site.root.Read(Site::Relative("orb.out"));
    ASSERT_EQ(result.exit_code, example.status) << output;
    for (const std::string& file : example.left) {
      EXPECT_TRUE(fs::exists(site.Path(Replaced(file, "{dd}", site.Day().substr(1)))))
          << file << " is not there:\n"
          << output;
    }
    if (example.said) {
      EXPECT_NE(output.find(example.said), std::string::npos) << output;
    }
    setting.clear();
  }
}

}  // namespace
}  // namespace orb
