// Two runs started at the same moment on the same folders, as two cron jobs that overlap: each
// cleans up, compresses and hands off while the other does the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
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

// True once every run's shell is asleep with the gate as its standard input: waiting in `read`.
bool AllWaitAtTheGate(const std::vector<std::unique_ptr<testing::Spawned>>& runs,
                      const fs::path& gate, std::chrono::milliseconds timeout) {
  const fs::path fifo = fs::canonical(gate);
  const auto waiting = [&](const testing::Spawned& run) {
    const std::string process = "/proc/" + std::to_string(run.pid());
    std::error_code error;
    return fs::read_symlink(process + "/fd/0", error) == fifo && testing::Asleep(process);
  };
  return testing::WaitUntil(
      [&] {
        return std::all_of(runs.begin(), runs.end(),
                           [&](const auto& run) { return waiting(*run); });
      },
      timeout);
}

TEST(OverlappingRuns, LeaveAWholeArchiveLogAndHandOff) {
  constexpr int kRounds = 20;
  constexpr int kRuns = 2;
  testing::OrbFolder folder;
  // The runs take the real date; the old lists of days 1 and 2 are older than today's from day 3.
  if (std::stoi(testing::DayText()) < 3) {
    GTEST_SKIP() << "today is day " << testing::DayText()
                 << " of the year: the old lists of days 1 and 2 would be today's or newer";
  }
  const fs::path go = folder.root.path() / "go";
  std::size_t begin_records = 0;
  std::size_t handed_off = 0;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(folder.root.path() / "NL");
    fs::remove_all(folder.root.path() / "ARC");
    fs::remove(folder.root.path() / "ZUZIROD.UDO");
    // Large enough that the archiver works a while; old files for both cleanups.
    std::string nodes;
    for (int i = 0; i < 20000; ++i) nodes += ",1:" + std::to_string(round * i % 9973) + "\r\n";
    folder.root.Put("NL/" + folder.Nodelist(), nodes);
    const std::vector<testing::PastDay> older = {testing::OldDay(1), testing::OldDay(2)};
    for (const testing::PastDay& day : older) {
      folder.root.Put("NL/" + testing::NodelistOf(day.text), "old nodes");
      folder.root.Put("ARC/" + testing::ArchiveOf(day.text), "old archive");
    }
    // Each waits for a line of the pipe, which the test writes when both wait: they start in
    // the same instant. The test holds the pipe open, so that neither waits for a writer.
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    const int gate = open(go.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(gate, 0);
    std::vector<std::unique_ptr<testing::Spawned>> runs;
    for (int i = 0; i < kRuns; ++i) {
      runs.push_back(std::make_unique<testing::Spawned>(
          folder.Command("read x <go; exec " + folder.Orb() + " -Log -ZapNL -ZapOld")));
    }
    ASSERT_TRUE(AllWaitAtTheGate(runs, go, 10s));
    ASSERT_EQ(write(gate, "go\ngo\n", 6), 6);
    for (auto& run : runs) {
      ASSERT_TRUE(run->GroupEnded(30s)) << run->Output();
      const int status = run->status().value_or(-1);
      // The run that comes second may find the other's archive made (Already Compressed!).
      // When both found none, both archivers make the same archive at once, and one of them may
      // lose it (No Archive Made!, status 20): zip, making a new archive, first creates and
      // removes a file of the archive's name to see that it may write there, which truncates
      // and removes the archive that the other zip has just put in place; or its own rename at
      // the end finds that archive gone and leaves its temporary file. Nothing else may fail.
      EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 20))
          << status << run->Output();
    }
    close(gate);
    fs::remove(go);

    EXPECT_EQ(testing::ArchiveCheck(folder.root.Host("ARC/" + folder.Archive())), "OK");
    EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff());
    for (const testing::PastDay& day : older) {
      // -ZapNL leaves the lists of last year.
      EXPECT_EQ(fs::exists(folder.root.path() / "NL" / testing::NodelistOf(day.text)),
                !day.this_year)
          << day.text;
      EXPECT_FALSE(fs::exists(folder.root.path() / "ARC" / testing::ArchiveOf(day.text)));
    }
    EXPECT_EQ(folder.Temporaries(), std::vector<std::string>{});
    const auto lines = testing::LogLinesAfter(folder.File("PROG/ORB.LOG").value_or("-"));
    ASSERT_TRUE(lines) << "a log line was cut";
    begin_records = 0;
    handed_off = 0;
    for (const std::string& line : *lines) {
      EXPECT_TRUE(testing::IsRunLogLine(line)) << "a line of no known form: " << line;
      begin_records += line.rfind("==[Begin ORB]==", 0) == 0;
      handed_off += line.find(" Creating: ZUZirod.UDO") != std::string::npos;
    }
    EXPECT_EQ(begin_records, static_cast<std::size_t>(round * kRuns));
    if (HasFailure()) break;
  }
  RecordProperty("hand_offs", std::to_string(handed_off));
}

}  // namespace
}  // namespace orb
