// The built program when the world around an unattended run misbehaves: a FIFO where a file is
// expected, standard streams closed, temporary files left by runs that were killed, and files
// that a save replaces with modes, owners and symbolic links of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "dos/exit_status.h"
#include "orb_folder.h"
#include "spawned.h"
#include "tmux_session.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

struct Finished {
  bool ended = false;
  int status = -1;
  std::string output;
};

Finished RunToEnd(const testing::OrbFolder& folder, const std::string& arguments) {
  testing::Spawned run(folder.Command("exec " + folder.Orb() + " " + arguments));
  Finished finished;
  finished.ended = run.GroupEnded(30s);
  finished.status = run.status().value_or(-1);
  finished.output = run.Output();
  return finished;
}

// The program's exit status; -1 when it did not end by itself.
int ExitCode(const Finished& finished) {
  return finished.ended && WIFEXITED(finished.status) ? WEXITSTATUS(finished.status) : -1;
}

// The log's lines, each whole and of a form a run writes.
void ExpectOnlyRunLogLines(const testing::OrbFolder& folder) {
  const std::optional<std::string> log = folder.File("PROG/ORB.LOG");
  ASSERT_TRUE(log);
  const auto lines = testing::LogLinesAfter(*log);
  ASSERT_TRUE(lines) << "not whole CR LF lines:\n" << *log;
  ASSERT_FALSE(lines->empty());
  for (const std::string& line : *lines) {
    EXPECT_TRUE(testing::IsRunLogLine(line)) << "a line of no known form: " << line;
  }
}

// A FIFO where a file is expected is no file: the run neither waits for a writer or reader nor
// removes or replaces the FIFO, and ends as always.
TEST(FieldSafety, AFifoWhereAFileIsExpectedNeitherStopsTheRunNorIsTouched) {
  const testing::OrbFolder names;  // for the day's file names
  struct Case {
    const char* name;
    std::string fifo;  // relative to the folder
    const char* arguments;
    bool nodelist;  // today's nodelist is there as a file
    dos::ExitStatus status;
  };
  std::vector<Case> cases = {
      {"today's nodelist", "NL/" + names.Nodelist(), "-Log -ZapNL -ZapOld", false,
       dos::ExitStatus::NoNodelist},
      {"the archive", "ARC/" + names.Archive(), "-Log", true, dos::ExitStatus::NoArchive},
      // Taken for no settings file: the form finds no key to come.
      {"the settings", "PROG/ORB.CFG", "-Log", true, dos::ExitStatus::Configuration},
      {"the log", "PROG/ORB.LOG", "-Log", true, dos::ExitStatus::Failure},
      {"the hand-off batch", "ZUZIROD.UDO", "-Log", true, dos::ExitStatus::Failure},
  };
  // -ZapNL looks for the lists of this year only.
  if (const testing::PastDay yesterday = testing::OldDay(1); yesterday.this_year) {
    cases.push_back({"an older nodelist", "NL/" + testing::NodelistOf(yesterday.text),
                     "-Log -ZapNL", true, dos::ExitStatus::Done});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::OrbFolder folder;
    if (c.nodelist) folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    fs::remove(folder.root.path() / c.fifo);
    ASSERT_EQ(mkfifo(folder.root.Host(c.fifo).c_str(), 0644), 0);
    const Finished finished = RunToEnd(folder, c.arguments);
    EXPECT_EQ(ExitCode(finished), dos::StatusCode(c.status)) << finished.output;
    EXPECT_EQ(fs::symlink_status(folder.root.path() / c.fifo).type(), fs::file_type::fifo);
    EXPECT_EQ(folder.Temporaries(), Texts{});
  }
}

// With standard input, output or error closed, the program's own files never take their place:
// the log holds log lines only, though the archiver's lines scroll the screen while it is open.
TEST(FieldSafety, ClosedStandardStreamsLeaveTheLogToLogLines) {
  for (const char* closing : {">&-", "<&-", "2>&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(closing);
    testing::OrbFolder folder;
    folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    folder.PutTool("pkzip",
                   "#!/bin/sh\ni=0\nwhile [ $i -lt 40 ]; do i=$((i+1)); echo \"pass $i\"; "
                   "done\nexec '" +
                       std::string(ORB_BUILD_DIR) + "/pkzip' \"$@\"\n");
    const Finished finished = RunToEnd(folder, std::string("-Log -ZapNL -ZapOld ") + closing);
    EXPECT_EQ(ExitCode(finished), dos::StatusCode(dos::ExitStatus::Done)) << finished.status << "\n"
                                                                          << finished.output;
    ExpectOnlyRunLogLines(folder);
    EXPECT_EQ(testing::ArchiveCheck(folder.root.Host("ARC/" + folder.Archive())), "OK");
    EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff());
  }
}

// A run killed while it saved left its hidden temporary file. A later run removes it from every
// folder it writes in (the archive's, the batch's, the log's), and neither the temporary file of
// a process still alive nor another dot file, nor one in a folder the run does not write in.
TEST(FieldSafety, ARunRemovesTheStaleTemporaryFilesOfKilledRuns) {
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string stale = ".orb-" + std::to_string(ended) + "-00000000deadbeef.tmp";
  const std::string alive = ".orb-" + std::to_string(getpid()) + "-00000000deadbeef.tmp";
  struct Case {
    const char* arguments;
    bool log;  // whether the run writes in PROG, the log's folder
  };
  for (const Case& c : {Case{"-Log", true}, Case{"", false}}) {
    SCOPED_TRACE(std::string("arguments: ") + c.arguments);
    testing::OrbFolder folder;
    folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    // The project's archivers clear the archive's folder themselves; this one leaves it.
    testing::PutPlainArchiver(folder);
    for (const std::string folder_name : {"", "ARC/", "PROG/", "NL/"}) {
      for (const std::string& name : {stale, alive, std::string(".orb-notes.tmp")}) {
        folder.root.Put(folder_name + name, "left");
      }
    }
    const Finished finished = RunToEnd(folder, c.arguments);
    EXPECT_EQ(ExitCode(finished), dos::StatusCode(dos::ExitStatus::Done)) << finished.output;
    EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff());
    for (const std::string folder_name : {"", "ARC/", "PROG/", "NL/"}) {
      SCOPED_TRACE("folder " + folder_name);
      const bool written =
          folder_name.empty() || folder_name == "ARC/" || (folder_name == "PROG/" && c.log);
      EXPECT_EQ(fs::exists(folder.root.path() / (folder_name + stale)), !written);
      EXPECT_TRUE(fs::exists(folder.root.path() / (folder_name + alive)));
      EXPECT_TRUE(fs::exists(folder.root.path() / (folder_name + ".orb-notes.tmp")));
    }
  }
}

// The hand-off batch is saved as the settings are: an operator's batch of mode 0600, or one that
// is a symbolic link into another folder, stays as it was, with the run's new lines in it.
// A setup save replaces ORB.CFG with a file of the old one's mode and owner, and through a
// symbolic link it replaces the file the link names. (The hand-off batch is not such a save: the
// last run's batch is removed before the archiver runs, and the new one is a file of its own.)
TEST(FieldSafety, ASaveKeepsTheSettingsFilesModeOwnerAndLink) {
  struct Case {
    const char* name;
    bool link;
    bool other_owner;
  };
  const Case cases[] = {
      {"mode 0600", false, false},
      {"a symbolic link", true, false},
      {"another user's file", false, true},
  };
  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.other_owner && geteuid() != 0) {
      std::cout << "only root may give a file to another user: case left out\n";
      continue;
    }
    testing::OrbFolder folder;
    const std::string settings = c.link ? "SETTINGS/ORB.CFG" : "PROG/ORB.CFG";
    if (c.link) {
      fs::create_directories(folder.root.path() / "SETTINGS");
      fs::rename(folder.root.path() / "PROG/ORB.CFG", folder.root.path() / settings);
      fs::create_symlink("../SETTINGS/ORB.CFG", folder.root.path() / "PROG/ORB.CFG");
    }
    ASSERT_EQ(chmod(folder.root.Host(settings).c_str(), 0600), 0);
    if (c.other_owner) {
      ASSERT_EQ(chown(folder.root.Host(settings).c_str(), 12345, 23456), 0);
    }
    // Esc saves the form as it was read; the form reads keys once it is drawn.
    testing::TmuxSession tmux(testing::RecordingStatus(folder.Command(folder.Orb() + " -Setup"),
                                                       folder.root.path() / "status"));
    ASSERT_TRUE(tmux.WaitFor("Enter Full Path To Nodelist Files")) << tmux.Dump();
    ASSERT_TRUE(tmux.WaitForRawKeys()) << tmux.Dump();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitFor("Command Line Options List")) << tmux.Dump();
    ASSERT_TRUE(testing::WaitForFile(folder.root.path() / "status", std::chrono::seconds(10)))
        << tmux.Dump();
    EXPECT_EQ(folder.File("status"), "0\n");
    EXPECT_EQ(fs::is_symlink(folder.root.path() / "PROG/ORB.CFG"), c.link);
    EXPECT_EQ(folder.File(settings), testing::SettingsFile());
    struct stat status {};
    ASSERT_EQ(stat(folder.root.Host(settings).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    if (c.other_owner) {
      EXPECT_EQ(status.st_uid, 12345u);
      EXPECT_EQ(status.st_gid, 23456u);
    }
    EXPECT_EQ(folder.Temporaries(), Texts{});
  }
}

}  // namespace
}  // namespace orb
