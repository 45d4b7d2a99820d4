// orbmaint-run killed outright at each of its system calls while a slow maintenance program
// runs, then a runner that is left alone: the batch is handed on at least once and marked done
// (none lost), and a second hand-off of it always carries ORB_HANDOFF_RETRY=1 (none silent).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handoff_site.h"
#include "system_call_trace.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program sleeps this long, so that a runner killed while it waits leaves it running.
constexpr const char* kSlowSeconds = "0.2";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct KillOutcome {
  bool flagged = false;    // a program was given ORB_HANDOFF_RETRY=1
  bool ran_twice = false;  // the program ran more than once
};

// A system call of the runner as strace's fault injection names it: the `occurrence`-th call
// of `name`.
struct KillPoint {
  std::size_t index = 0;  // among all of the runner's calls, from 1
  std::string name;
  int occurrence = 0;
};

// One kill point in a site of its own: the runner killed at that call, the program it started
// (if any) waited for, then a runner on its own; the faults are the test's failures.
KillOutcome KillAt(const KillPoint& point, const testing::OrbFolder& folder) {
  SCOPED_TRACE("killed at system call " + std::to_string(point.index) + ", " + point.name +
               " number " + std::to_string(point.occurrence));
  {
    // The group holds the runner's orphaned program too: its end is waited for here.
    testing::Spawned killed(folder.Command(
        std::string(testing::kTracedSanitizer) +
        "exec strace -qq -e signal=none -o /dev/null -e inject=" + point.name +
        ":signal=KILL:when=" + std::to_string(point.occurrence) + " orbmaint-run --site PROG"));
    EXPECT_TRUE(killed.GroupEnded(60s)) << killed.Output();
  }
  const testing::CommandResult later = testing::RunHandoff(folder);
  const std::string err = folder.File("ERR").value_or("");
  EXPECT_EQ(later.exit_code, 0) << later.output << err;
  EXPECT_EQ(folder.File("ZUZIROD.UDO.done"), testing::HandoffBatchOfSite()) << later.output;
  EXPECT_FALSE(folder.File("ZUZIROD.UDO"));
  EXPECT_FALSE(folder.File("ZUZIROD.RUN"));
  EXPECT_TRUE(folder.File("ENDS")) << "the program never ran to its end";
  EXPECT_EQ(folder.File("COPY"), "archive");

  const std::vector<std::string> retries = Lines(folder.File("RETRIES").value_or(""));
  for (std::size_t run = 1; run < retries.size(); ++run) {
    EXPECT_EQ(retries[run], "1") << "hand-off " << run + 1 << " was not flagged as a retry";
  }
  KillOutcome outcome;
  outcome.flagged = std::find(retries.begin(), retries.end(), "1") != retries.end();
  outcome.ran_twice = retries.size() > 1;
  if (outcome.flagged) {
    EXPECT_NE(later.output.find("handing it on again with ORB_HANDOFF_RETRY=1"), std::string::npos)
        << later.output;
  }
  return outcome;
}

TEST(KilledRunner, NeverHandsOnTwiceSilentlyNorLosesTheBatch) {
  if (const std::string why = testing::WhyNoTrace(); !why.empty()) GTEST_SKIP() << why;
  // The runner's system calls, counted on a run of its own.
  testing::OrbFolder counted;
  testing::PutHandoffSite(counted);
  const std::string trace = counted.root.Host("trace");
  const testing::CommandResult whole = testing::RunCommand(
      counted.Command(std::string(testing::kTracedSanitizer) + "strace -qq -e signal=none -o '" +
                      trace + "' orbmaint-run --site PROG"));
  ASSERT_EQ(whole.exit_code, 0) << whole.output;
  const std::vector<std::string> calls = testing::TraceLines(trace);
  // Before its first look at the hand-off's files the runner is starting up (the loader, the
  // sanitizer's runtime): a kill there changes nothing, which the first kill point shows.
  const std::size_t first_look = testing::FirstFrom(
      calls, 0, [](const std::string& line) { return line.find("ZUZIROD.") != std::string::npos; });
  ASSERT_LT(first_look, calls.size());
  std::vector<KillPoint> points;
  std::map<std::string, int> seen;
  for (std::size_t at = 0; at < calls.size(); ++at) {
    const std::string name = calls[at].substr(0, calls[at].find('('));
    const int occurrence = ++seen[name];
    if (at == 0 || at + 1 >= first_look) points.push_back({at + 1, name, occurrence});
  }
  // Every site is made before the first kill: a file the test is writing while another kill
  // point's process is forked would stay open for writing in that process.
  std::vector<std::unique_ptr<testing::OrbFolder>> sites;
  for (std::size_t site = 0; site < points.size(); ++site) {
    sites.push_back(std::make_unique<testing::OrbFolder>());
    testing::PutHandoffSite(*sites.back());
    sites.back()->root.Put("BIN/SLOW", kSlowSeconds);
  }

  // Four kill points at a time: each spends most of its time in the program's sleep. Under
  // qemu-user one at a time, from the test's own thread: there a fork while another thread of
  // the test runs can leave the child stuck in the emulator's locks before its exec.
  std::atomic<std::size_t> next{0};
  std::mutex counts;
  int flagged = 0;
  int ran_twice = 0;
  const auto work = [&] {
    for (std::size_t at; (at = next++) < points.size();) {
      const KillOutcome outcome = KillAt(points[at], *sites[at]);
      const std::lock_guard<std::mutex> hold(counts);
      flagged += outcome.flagged ? 1 : 0;
      ran_twice += outcome.ran_twice ? 1 : 0;
    }
  };
  const int workers_wanted = ORB_EMULATED ? 0 : 4;
  std::vector<std::thread> workers;
  for (int worker = 0; worker < workers_wanted; ++worker) workers.emplace_back(work);
  if (workers.empty()) work();
  for (std::thread& worker : workers) worker.join();
  // The kills while the program runs leave a claim: there must be some.
  EXPECT_GT(flagged, 0);
  RecordProperty("kill_points", static_cast<int>(points.size()));
  RecordProperty("flagged_retries", flagged);
  RecordProperty("ran_twice", ran_twice);
  std::printf("%zu kill points of %zu system calls: %d flagged retries, %d programs run twice\n",
              points.size(), calls.size(), flagged, ran_twice);
}

}  // namespace
}  // namespace orb
