// The shipped recipes for unattended runs, the cron file and the systemd service, run as their
// files say: the command line, folder and environment are taken from the files themselves, with
// the site folder under a temporary /srv and the build folder in place of /usr/local/bin.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dos/exit_status.h"
#include "orb_folder.h"
#include "program_files.h"
#include "run/archive_step.h"
#include "spawned.h"
#include "temp_folder.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Shipped(const std::string& relative) {
  std::ifstream in(fs::path(ORB_SOURCE_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// What a scheduler runs: a shell command line, in a folder, with variables set.
struct Job {
  std::string directory;  // empty: the command changes to its folder itself
  std::map<std::string, std::string> environment;
  std::string command;
};

void AddAssignment(Job& job, const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals != std::string::npos) {
    job.environment[assignment.substr(0, equals)] = assignment.substr(equals + 1);
  }
}

// The job of a cron.d file: its NAME=value lines, and the command of its one job line (after
// the five time fields and the user).
Job FromCron(const std::string& text) {
  Job job;
  for (const std::string& line : Lines(text)) {
    if (line.empty() || line[0] == '#') continue;
    static const std::regex assignment(R"(^[A-Z_]+=.*)");
    if (std::regex_match(line, assignment)) {
      AddAssignment(job, line);
      continue;
    }
    static const std::regex entry(R"(^(\S+\s+){6}(.*)$)");
    std::smatch match;
    if (std::regex_match(line, match, entry)) job.command = match[2];
  }
  return job;
}

// The job of a systemd service instance: %i is the instance name; EnvironmentFile (a leading
// "-" for one that may be missing) is read after Environment, as systemd reads it.
Job FromService(const std::string& text, const std::string& instance,
                const std::function<std::string(const std::string&)>& read_host_file) {
  Job job;
  std::vector<std::string> environment_files;
  for (std::string line : Lines(text)) {
    line = Replaced(line, "%i", instance);
    const std::size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "WorkingDirectory") job.directory = value;
    if (key == "Environment") AddAssignment(job, value);
    if (key == "EnvironmentFile") environment_files.push_back(value);
    if (key == "ExecStart") job.command = value;
  }
  for (std::string file : environment_files) {
    if (file.starts_with("-")) file.erase(0, 1);
    for (const std::string& line : Lines(read_host_file(file))) {
      if (!line.empty() && line[0] != '#') AddAssignment(job, line);
    }
  }
  return job;
}

// A site after its set-up, as the recipes' comments describe it: the link to orb, ORB.CFG with
// D: as the site folder, today's nodelist, and the example maintenance program copying to a
// file area.
class Site {
 public:
  Site() {
    root.PutDirectory("srv/fido/NL");
    root.PutDirectory("srv/fido/ARC");
    root.PutDirectory("srv/fido/files");
    fs::create_symlink(ORB_BINARY, Path("orb"));
    root.Put("srv/fido/ORB.CFG", testing::SettingsFile());
    // Today's list is dated by its first line, as a real one is, and keeps the disk's time, as
    // the archive the run makes gets: the hand-off holds the two against each other.
    root.PutWithDiskTime("srv/fido/NL/" + Nodelist(), testing::ListHeader() + "nodes of today\r\n");
    fs::copy_file(fs::path(ORB_SOURCE_DIR) / "contrib" / "ORBMaint.example", Path("ORBMaint"));
    fs::permissions(Path("ORBMaint"), fs::perms::owner_all);
    // Read only by the service, whose comment names these settings.
    root.Put("srv/fido/orb.env", "ORB_DRIVE_D=/srv/fido\nORB_FILE_AREA=/srv/fido/files\n");
  }

  fs::path Path(const std::string& relative) const { return root.path() / "srv/fido" / relative; }
  std::string Read(const std::string& relative) const { return root.Read("srv/fido/" + relative); }
  bool Has(const std::string& relative) const { return fs::exists(Path(relative)); }
  std::string Nodelist() const { return testing::NodelistOf(day_); }
  std::string Archive() const { return testing::ArchiveOf(day_); }

  // The job moved under the temporary root, the build folder standing for /usr/local/bin;
  // `path`, when given, is the whole PATH instead of the job's own.
  std::string CommandOf(const Job& job, const std::string& path = "") const {
    const std::string srv = root.Host("srv/");
    std::string command = "env -i";
    // A clock the tests run under (a date faked for the whole suite) reaches the job too, so
    // that it and the test count the same day; and so does the library prefix of qemu-user,
    // without which a cross-built program finds no loader, and the mark by which the test run
    // finds what its tests left running.
    for (const char* name :
         {"LD_PRELOAD", "FAKETIME", "FAKETIME_DONT_FAKE_MONOTONIC", "NO_FAKE_STAT",
          "FAKETIME_SHARED", "ASAN_OPTIONS", "QEMU_LD_PREFIX", "ORB_TEST_RUN"}) {
      if (const char* value = std::getenv(name))
        command += " " + std::string(name) + "=" + Quoted(value);
    }
    for (const auto& [name, value] : job.environment) {
      std::string moved = Replaced(value, "/srv/", srv);
      if (name == "PATH")
        moved = path.empty() ? Replaced(moved, "/usr/local/bin", ORB_BUILD_DIR) : path;
      command += " " + name + "='" + moved + "'";
    }
    command += " /bin/sh -c \"$JOB\"";
    std::string script = Replaced(job.command, "/srv/", srv);
    if (!job.directory.empty()) {
      script = "cd '" + Replaced(job.directory, "/srv/", srv) + "' && " + script;
    }
    return "JOB=" + Quoted(script) + " && " + command;
  }

  testing::TempFolder root;

 private:
  static std::string Quoted(const std::string& text) {
    return "'" + Replaced(text, "'", "'\\''") + "'";
  }

  std::string day_ = testing::DayTextForARun();
};

std::vector<std::string> DateLines(const std::string& output) {
  static const std::regex rfc5322(
      R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d [+-]\d{4})");
  std::vector<std::string> dates;
  for (const std::string& line : Lines(output)) {
    if (std::regex_match(line, rfc5322)) dates.push_back(line);
  }
  return dates;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) {
    ++count;
  }
  return count;
}

// The shipped recipes, each with the way its job is read from its file.
struct Recipe {
  const char* file;
  std::function<Job(const Site&)> job;
};

std::vector<Recipe> ShippedRecipes() {
  return {
      {"contrib/cron/orb", [](const Site&) { return FromCron(Shipped("contrib/cron/orb")); }},
      {"contrib/systemd/orb@.service",
       [](const Site& site) {
         return FromService(
             Shipped("contrib/systemd/orb@.service"), "fido", [&site](const std::string& file) {
               return site.root.Read(fs::path(file).lexically_relative("/").string());
             });
       }},
  };
}

TEST(Recipes, TheShippedCronLineAndServiceRunOrbAndTheHandoff) {
  for (const Recipe& c : ShippedRecipes()) {
    SCOPED_TRACE(c.file);
    Site site;
    const Job job = c.job(site);
    ASSERT_FALSE(job.command.empty());
    ASSERT_EQ(job.environment.count("PATH"), 1u);
    EXPECT_EQ(job.environment.at("PATH"), "/usr/local/bin:/usr/bin:/bin");

    const testing::CommandResult first = testing::RunCommand(site.CommandOf(job), 60s);
    ASSERT_EQ(first.exit_code, 0) << first.output << site.Read("orb.out");
    EXPECT_EQ(first.output, "") << "everything goes to orb.out";
    // The archive, the log beside the link, the batch handed on and the file area filled.
    EXPECT_EQ(testing::ArchiveCheck(site.Path("ARC/" + site.Archive())), "OK");
    const auto log = testing::LogLinesAfter(site.Read("ORB.LOG"));
    ASSERT_TRUE(log);
    for (const std::string& line : *log) EXPECT_TRUE(testing::IsRunLogLine(line)) << line;
    EXPECT_FALSE(site.Has("ZUZIROD.UDO"));
    EXPECT_EQ(site.Read("ZUZIROD.UDO.done"), run::HandoffBatch(site.Nodelist(), site.Archive()));
    EXPECT_EQ(site.Read("files/" + site.Archive()), site.Read("ARC/" + site.Archive()));
    EXPECT_NE(site.Read("files/ANNOUNCE.TXT").find(site.Archive()), std::string::npos);
    const std::string out = site.Read("orb.out");
    ASSERT_EQ(DateLines(out).size(), 1u) << out;
    EXPECT_TRUE(out.starts_with(DateLines(out)[0] + "\n")) << out;
    EXPECT_NE(out.find("Compressing: " + site.Nodelist()), std::string::npos) << out;
    EXPECT_EQ(Count(out, "orbmaint-run: done"), 1u) << out;

    // The next run finds the archive made and writes no batch: nothing is handed on again.
    fs::remove(site.Path("files/" + site.Archive()));
    const testing::CommandResult second = testing::RunCommand(site.CommandOf(job), 60s);
    ASSERT_EQ(second.exit_code, 0) << second.output << site.Read("orb.out");
    const std::string again = site.Read("orb.out");
    EXPECT_TRUE(again.starts_with(out)) << again;
    EXPECT_EQ(DateLines(again).size(), 2u) << again;
    EXPECT_NE(again.find("Already Compressed!", out.size()), std::string::npos) << again;
    EXPECT_NE(again.find("nothing to do", out.size()), std::string::npos) << again;
    EXPECT_FALSE(site.Has("files/" + site.Archive())) << "the maintenance program ran twice";
    EXPECT_EQ(Count(site.Read("ORB.LOG"), "==[Begin ORB]=="), 2u);
  }
}

// A failed morning fails the job, for cron's mail, `systemctl --failed` and monitoring: a run
// that ends other than well is the job's status, and the hand-off is not started after it; a
// hand-off that fails after a good run is the job's status too.
TEST(Recipes, AFailedRunOrHandoffIsTheJobsStatus) {
  struct Case {
    const char* name;
    std::function<void(const Site&)> spoil;
    bool archiver;  // the stand-in archivers are on PATH
    int status;     // -1: any but 0
    bool handoff_runs;
  };
  const std::vector<Case> cases = {
      {"no archiver", [](const Site&) {}, false, dos::StatusCode(dos::ExitStatus::NoArchive),
       false},
      {"no nodelist", [](const Site& site) { fs::remove(site.Path("NL/" + site.Nodelist())); },
       true, dos::StatusCode(dos::ExitStatus::NoNodelist), false},
      {"a failing maintenance program",
       [](const Site& site) { site.root.Put("srv/fido/ORBMaint", "#!/bin/sh\nexit 3\n"); }, true,
       -1, true},
  };
  for (const Recipe& recipe : ShippedRecipes()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(recipe.file) + ": " + c.name);
      Site site;
      c.spoil(site);
      // Without the archivers, PATH holds only what the job runs besides them: the shell, the
      // clock and the hand-off runner.
      std::string path;
      if (!c.archiver) {
        site.root.PutDirectory("bin");
        for (const char* tool : {"sh", "date"}) {
          fs::create_symlink(fs::path("/bin") / tool, site.root.path() / "bin" / tool);
        }
        fs::create_symlink(fs::path(ORB_BUILD_DIR) / "orbmaint-run",
                           site.root.path() / "bin/orbmaint-run");
        path = site.root.Host("bin");
      }
      const testing::CommandResult run =
          testing::RunCommand(site.CommandOf(recipe.job(site), path), 60s);
      const std::string out = site.Read("orb.out");
      if (c.status < 0) {
        EXPECT_NE(run.exit_code, 0) << out;
      } else {
        EXPECT_EQ(run.exit_code, c.status) << out;
      }
      EXPECT_EQ(out.find("orbmaint-run:") != std::string::npos, c.handoff_runs) << out;
    }
  }
}

}  // namespace
}  // namespace orb
