// The built program killed outright at any moment of a run that zaps old nodelists and
// archives: whatever moment the kill takes, the destination holds the old archives or the new
// one, a hand-off batch names only files that are there, and a later run hands the new archive
// on exactly once in all.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orb_folder.h"
#include "process_state.h"
#include "spawned.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Today's nodelist, two older ones with their archives, and the batch of the last run. On the
// first days of January the older lists are of last year.
struct KillSite {
  KillSite() {
    for (const int days_back : {7, 14}) {
      const testing::PastDay older = testing::OldDay(days_back);
      folder.root.Put("NL/" + testing::NodelistOf(older.text),
                      "nodes of day " + older.text + "\r\n");
      folder.root.Put("ARC/" + testing::ArchiveOf(older.text), "archive of day " + older.text);
      old_archives.push_back(testing::ArchiveOf(older.text));
    }
    // Large enough that the archiver takes a moment of the run.
    std::string nodes;
    for (int line = 0; line < 20000; ++line) nodes += "Host,1" + std::to_string(line) + ",x\r\n";
    folder.root.Put("NL/" + folder.Nodelist(), nodes);
    const std::string last_week = testing::OldDay(7).text;
    last_batch = run::HandoffBatch(testing::NodelistOf(last_week), testing::ArchiveOf(last_week));
    folder.root.Put("ZUZIROD.UDO", last_batch);
  }

  bool Has(const std::string& relative) const { return fs::exists(folder.root.path() / relative); }

  testing::OrbFolder folder;
  std::vector<std::string> old_archives;
  std::string last_batch;
};

// The files a batch names, from its third line.
std::vector<std::string> NamedBy(const std::string& batch) {
  const std::size_t line = batch.find("ORBMaint.BAT  ");
  if (line == std::string::npos) return {};
  const std::string names = batch.substr(line + 14, batch.find("\r\n", line) - line - 14);
  const std::size_t blank = names.find(' ');
  return {names.substr(0, blank), names.substr(blank + 1)};
}

TEST(KilledRun, NeverLeavesTheOldArchivesGoneWithoutANewOne) {
  // How long a whole run takes here; the kills fall anywhere within it and a little after.
  std::chrono::microseconds whole{};
  {
    KillSite site;
    const auto start = std::chrono::steady_clock::now();
    testing::Spawned run(site.folder.Command("./PROG/orb -Log -ZapNL -ZapOld"));
    ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
    whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                  start);
    ASSERT_TRUE(site.Has("ARC/" + site.folder.Archive())) << run.Output();
    for (const std::string& old : site.old_archives) EXPECT_FALSE(site.Has("ARC/" + old));
  }
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // The microseconds' own type: a long is 32 bits on some targets, a count of them is 64.
  using Microseconds = std::chrono::microseconds::rep;
  std::uniform_int_distribution<Microseconds> moment(0, whole.count() * 6 / 5);
  int archived = 0;
  int handed_by_the_killed_run = 0;
  for (int kill = 0; kill < 120; ++kill) {
    KillSite site;
    const Microseconds after = moment(random);
    SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(after) + " us");
    testing::Spawned run(site.folder.Command("exec ./PROG/orb -Log -ZapNL -ZapOld"));
    // The experiment itself: the kill falls at a moment chosen at random.
    std::this_thread::sleep_for(std::chrono::microseconds(after));
    run.Signal(SIGKILL, true);
    ASSERT_TRUE(run.GroupEnded(30s));

    // zip makes an empty file of the archive's name before it starts, so a kill may leave one.
    const bool made =
        testing::ArchiveCheck(site.folder.root.Host("ARC/" + site.folder.Archive())) == "OK";
    archived += made ? 1 : 0;
    if (!made) {
      for (const std::string& old : site.old_archives) {
        EXPECT_TRUE(site.Has("ARC/" + old)) << old << " is gone and no new archive is there";
      }
    }
    if (const std::optional<std::string> batch = site.folder.File("ZUZIROD.UDO")) {
      const std::vector<std::string> named = NamedBy(*batch);
      ASSERT_EQ(named.size(), 2u) << *batch;
      EXPECT_TRUE(site.Has("NL/" + named[0])) << "the batch names a nodelist that is gone";
      EXPECT_TRUE(site.Has("ARC/" + named[1])) << "the batch names an archive that is gone";
    }
    EXPECT_TRUE(site.Has("NL/" + site.folder.Nodelist()));

    // The hand-off runner takes whatever batch is there; then a later run on the sound disk
    // gives the new archive's hand-off, unless the killed run gave it already: once in all.
    int handed_on = 0;
    const auto hand_on = [&] {
      const std::optional<std::string> batch = site.folder.File("ZUZIROD.UDO");
      if (!batch) return;
      handed_on += *batch == site.folder.Handoff() ? 1 : 0;
      fs::rename(site.folder.root.path() / "ZUZIROD.UDO",
                 site.folder.root.path() / "ZUZIROD.UDO.done");
    };
    hand_on();
    handed_by_the_killed_run += handed_on;
    testing::Spawned later(site.folder.Command("./PROG/orb -Log -ZapNL -ZapOld"));
    ASSERT_TRUE(later.GroupEnded(60s)) << later.Output();
    hand_on();
    EXPECT_EQ(handed_on, 1) << "the new archive was handed on " << handed_on << " times\n"
                            << later.Output();
    EXPECT_EQ(testing::ArchiveCheck(site.folder.root.Host("ARC/" + site.folder.Archive())), "OK");
    for (const std::string& old : site.old_archives) EXPECT_FALSE(site.Has("ARC/" + old));
    if (HasFailure()) return;
  }
  RecordProperty("archived", archived);
  RecordProperty("handed_on_by_the_killed_run", handed_by_the_killed_run);
}

// The run alone killed while its archiver still writes: the archiver writes on to its end, not
// killed by a broken pipe halfway, and leaves no temporary file of its own once it has finished.
TEST(KilledRun, LeavesItsArchiverToFinishAndTidyUp) {
  testing::OrbFolder folder;
  folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
  testing::PutPlainArchiver(folder);
  // Its lines come slowly, around the kill; the archive is made by temporary file and rename.
  folder.PutTool(
      "pkzip",
      "#!/bin/sh\nfor word; do archive=$list; list=$word; done\n"
      "echo $$ >archiver.pid\ncat made >ARC/zi000001\n: >started\ni=0\n"
      "while [ $i -lt 20 ]; do i=$((i+1)); echo \"deflating, pass $i\"; sleep 0.05; done\n"
      "mv ARC/zi000001 \"$archive\"\n: >finished\n");
  testing::Spawned run(folder.Command("exec ./PROG/orb -Log"));
  ASSERT_TRUE(testing::WaitForFile(folder.root.path() / "started", 10s)) << run.Output();
  run.Signal(SIGKILL, false);
  // The archiver is left to its end; the test process adopts it.
  ASSERT_TRUE(run.GroupEnded(20s)) << run.Output();
  ASSERT_TRUE(run.status());
  EXPECT_TRUE(WIFSIGNALED(*run.status()) && WTERMSIG(*run.status()) == SIGKILL) << *run.status();
  // Where the test cannot adopt it (qemu-user keeps no subreaper), the archiver is waited for
  // here: gone, or a zombie of ours.
  const std::string pid_line = folder.root.Read("archiver.pid");
  const std::string archiver = "/proc/" + pid_line.substr(0, pid_line.find('\n'));
  EXPECT_TRUE(testing::WaitUntil(
      [&] {
        const std::vector<std::string> fields = testing::StatFields(archiver);
        return fields.empty() || fields[0] == "Z";
      },
      20s, 5ms));
  EXPECT_TRUE(fs::exists(folder.root.path() / "finished")) << "the archiver died mid-write";
  EXPECT_FALSE(fs::exists(folder.root.path() / "ARC/zi000001"));
  EXPECT_TRUE(fs::exists(folder.root.path() / "ARC" / folder.Archive()));
}

}  // namespace
}  // namespace orb
