// The shipped recipes for unattended runs, the cron file and the systemd service, run as their
// files say: the command line, folder and environment are taken from the files themselves, with
// the site folder under a temporary /srv and the build folder in place of /usr/local/bin; and
// the logrotate recipe for the site's logs, rotating them between and during those runs.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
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
  // Cron mails what a job prints, so the cron line prints a failed morning; a failed service
  // is seen in `systemctl --failed` and prints nothing.
  bool prints_a_failure;
};

std::vector<Recipe> ShippedRecipes() {
  return {
      {"contrib/cron/orb", [](const Site&) { return FromCron(Shipped("contrib/cron/orb")); }, true},
      {"contrib/systemd/orb@.service",
       [](const Site& site) {
         return FromService(
             Shipped("contrib/systemd/orb@.service"), "fido", [&site](const std::string& file) {
               return site.root.Read(fs::path(file).lexically_relative("/").string());
             });
       },
       false},
  };
}

// The last `count` lines of a text, each with its line end.
std::string LastLines(const std::string& text, std::size_t count) {
  const std::vector<std::string> lines = Lines(text);
  std::string tail;
  for (std::size_t at = lines.size() > count ? lines.size() - count : 0; at < lines.size(); ++at) {
    tail += lines[at] + "\n";
  }
  return tail;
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
    EXPECT_EQ(second.output, "");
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
      // clock, the tail of orb.out and the hand-off runner.
      std::string path;
      if (!c.archiver) {
        site.root.PutDirectory("bin");
        for (const char* tool : {"sh", "date", "tail"}) {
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
      // What cron mails: the status and the end of orb.out, which names the cause.
      if (recipe.prints_a_failure && run.exit_code) {
        EXPECT_NE(run.output.find("status " + std::to_string(*run.exit_code)), std::string::npos)
            << run.output;
        EXPECT_TRUE(run.output.ends_with(LastLines(out, 10))) << run.output << "\n--\n" << out;
      } else {
        EXPECT_EQ(run.output, "");
      }
    }
  }
}

// logrotate where the system keeps it, which a user's PATH may not reach; empty when it is not
// installed.
std::string Logrotate() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(std::string(path == nullptr ? "" : path) + ":/usr/sbin:/sbin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path program = fs::path(folder) / "logrotate";
    if (!folder.empty() && access(program.c_str(), X_OK) == 0) return program.string();
  }
  return "";
}

// The shipped logrotate recipe for the site under the temporary root, as the test's own user
// (who owns the site there), with a state file of its own; `options` go before the recipe.
std::string RotateCommand(const Site& site, const std::string& logrotate,
                          const std::string& options) {
  const passwd* user = getpwuid(geteuid());
  const group* users = getgrgid(getegid());
  if (user == nullptr || users == nullptr) return "false";
  static const std::regex owner(R"(\bsu \S+ \S+)");
  site.root.Put("logrotate.conf",
                std::regex_replace(
                    Replaced(Shipped("contrib/logrotate/orb"), "/srv/", site.root.Host("srv/")),
                    owner, std::string("su ") + user->pw_name + " " + users->gr_name));
  // A clean environment: no faked clock or library of the tests' reaches logrotate.
  return "env -i " + testing::ShellQuoted(logrotate) + " " + options + " -s " +
         testing::ShellQuoted(site.root.Host("logrotate.state")) + " " +
         testing::ShellQuoted(site.root.Host("logrotate.conf"));
}

// One run's block of ORB.LOG and nothing else: the separator, the begin record, the run's lines
// and the end record.
bool IsOneWholeBlock(const std::string& log) {
  const auto lines = testing::LogLinesAfter(log);
  if (!lines || lines->size() < 4 || !lines->front().empty()) return false;
  if (!(*lines)[1].starts_with("==[Begin ORB]== ")) return false;
  if (!lines->back().starts_with("==[End ORB]== ")) return false;
  return std::all_of(lines->begin() + 1, lines->end(), [](const std::string& line) {
    return !line.empty() && testing::IsRunLogLine(line);
  });
}

// One run's part of orb.out and nothing else: its date line first, the hand-off's end last.
bool IsOneWholeRun(const std::string& out) {
  const std::vector<std::string> dates = DateLines(out);
  return dates.size() == 1 && out.starts_with(dates[0] + "\n") &&
         Count(out, "orbmaint-run: done") == 1 &&
         Lines(out).back().find("orbmaint-run: done") != std::string::npos;
}

// The logs are renamed, never copied and truncated: a run that is going on while they are
// renamed writes its block on into the renamed files, and the next run makes them anew.
TEST(Recipes, RotatedLogsKeepEachRunsBlockWhole) {
  const std::string logrotate = Logrotate();
  if (logrotate.empty()) {
    GTEST_SKIP() << "logrotate is not installed (scripts/install-deps installs it)";
  }
  Site site;
  // logrotate -d reads the recipe, reports every error in it and changes nothing.
  const testing::CommandResult check =
      testing::RunCommand(RotateCommand(site, logrotate, "-d") + " 2>&1", 60s);
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_EQ(check.output.find("error"), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("considering log " + site.Path("ORB.LOG").string()),
            std::string::npos)
      << check.output;
  const std::string rotate = RotateCommand(site, logrotate, "-f");
  const Job job = FromCron(Shipped("contrib/cron/orb"));

  // The first run, then a rotation between the runs.
  const testing::CommandResult first = testing::RunCommand(site.CommandOf(job), 60s);
  ASSERT_EQ(first.exit_code, 0) << first.output << site.Read("orb.out");
  const testing::CommandResult between = testing::RunCommand(rotate, 60s);
  ASSERT_EQ(between.exit_code, 0) << between.output;
  EXPECT_FALSE(site.Has("ORB.LOG"));
  EXPECT_FALSE(site.Has("orb.out"));

  // The second run makes the archive again, and its archiver rotates the logs once more while
  // the run has both open.
  fs::remove(site.Path("ARC/" + site.Archive()));
  site.root.Put("bin/pkzip", "#!/bin/sh\n" + rotate + " || exit 1\nexec " +
                                 testing::ShellQuoted(std::string(ORB_BUILD_DIR) + "/pkzip") +
                                 " \"$@\"\n");
  fs::permissions(site.root.path() / "bin/pkzip", fs::perms::owner_all);
  const std::string path = site.root.Host("bin") + ":" + ORB_BUILD_DIR + ":/usr/bin:/bin";
  const testing::CommandResult second = testing::RunCommand(site.CommandOf(job, path), 60s);
  ASSERT_EQ(second.exit_code, 0) << second.output << site.Read("orb.out.1");
  EXPECT_EQ(second.output, "");

  // The first run's logs, compressed by the second rotation; the second run's, renamed halfway
  // and written to their end; nothing written after the rename under the old names.
  const auto unpacked = [&](const std::string& file) {
    return testing::RunCommand("gzip -dc " + testing::ShellQuoted(site.Path(file).string()), 60s)
        .output;
  };
  EXPECT_TRUE(IsOneWholeBlock(unpacked("ORB.LOG.2.gz"))) << unpacked("ORB.LOG.2.gz");
  EXPECT_TRUE(IsOneWholeRun(unpacked("orb.out.2.gz"))) << unpacked("orb.out.2.gz");
  EXPECT_TRUE(IsOneWholeBlock(site.Read("ORB.LOG.1"))) << site.Read("ORB.LOG.1");
  EXPECT_TRUE(IsOneWholeRun(site.Read("orb.out.1"))) << site.Read("orb.out.1");
  EXPECT_NE(site.Read("ORB.LOG.1").find("Running: PKZIP"), std::string::npos);
  EXPECT_FALSE(site.Has("ORB.LOG"));
  EXPECT_FALSE(site.Has("orb.out"));
}

}  // namespace
}  // namespace orb
