// The hand-off's lock ZUZIROD.LCK as orbmaint-run meets it held by another process, as a run of
// orb holds it while it removes files and writes its batch: the runner reads nothing while it
// waits, and goes on as soon as the holder lets go or dies; a lock that is never let go ends
// the runner with status 8 and the batch kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "faked_date.h"
#include "handoff_site.h"
#include "process_state.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child process of the test that takes the lock of `file` and holds it until it is killed.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& file) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      const char answer = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      [[maybe_unused]] const ssize_t written = write(ready[1], &answer, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char answer = 'n';
    held_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~LockHolder() { Kill(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// Whether the process has `file` open: the runner opens the lock file before it waits on it.
bool HasOpen(pid_t pid, const fs::path& file) {
  std::error_code error;
  fs::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    std::error_code unreadable;
    if (fs::read_symlink(entry->path(), unreadable) == file) return true;
  }
  return false;
}

TEST(HandoffLock, TheRunnerWaitsForTheHolderAndGoesOnWhenItLetsGoOrDies) {
  struct Case {
    const char* name;
    // Takes the lock; gives what lets it go.
    std::function<std::function<void()>(const fs::path& lock)> hold;
  };
  const Case cases[] = {
      {"the test process holds it and lets go",
       [](const fs::path& lock) -> std::function<void()> {
         const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
         EXPECT_EQ(flock(fd, LOCK_EX), 0);
         return [fd] { close(fd); };
       }},
      {"a holder that is killed",
       [](const fs::path& lock) -> std::function<void()> {
         auto holder = std::make_shared<LockHolder>(lock);
         EXPECT_TRUE(holder->held());
         return [holder] { holder->Kill(); };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::OrbFolder folder;
    testing::PutHandoffSite(folder);
    const fs::path lock = fs::canonical(folder.root.path()) / "ZUZIROD.LCK";
    const std::function<void()> let_go = c.hold(lock);

    testing::Spawned runner(folder.Command("exec orbmaint-run --site PROG"));
    ASSERT_TRUE(testing::WaitUntil([&] { return HasOpen(runner.pid(), lock); }, 20s))
        << "the runner never opened the lock file\n"
        << runner.Output();
    // Waiting, it has read and changed nothing.
    EXPECT_FALSE(runner.GroupEnded(0ms)) << runner.Output();
    EXPECT_EQ(folder.File("ZUZIROD.UDO"), testing::HandoffBatchOfSite());
    EXPECT_FALSE(folder.File("ZUZIROD.RUN"));
    EXPECT_FALSE(folder.File("CALLS"));

    let_go();
    ASSERT_TRUE(runner.GroupEnded(20s)) << runner.Output();
    ASSERT_TRUE(runner.status());
    EXPECT_TRUE(WIFEXITED(*runner.status()) && WEXITSTATUS(*runner.status()) == 0)
        << runner.Output();
    EXPECT_EQ(folder.File("RETRIES"), "none\n");
    EXPECT_EQ(folder.File("ZUZIROD.UDO.done"), testing::HandoffBatchOfSite());
    EXPECT_FALSE(folder.File("ZUZIROD.UDO"));
  }
}

// The wait is a minute of the runner's clock: libfaketime runs that clock a hundred times
// faster, so that the minute passes in well under a second here.
TEST(HandoffLock, ALockNeverLetGoEndsTheRunnerWithStatus8AndTheBatchKept) {
  if (!testing::FakeDateAvailable()) GTEST_SKIP() << testing::FakeDateMissing();
  // Under qemu-user (the cross leg) the faked clock does not run fast: the wait would be real.
  if (ORB_EMULATED) GTEST_SKIP() << "qemu-user runs no faked clock fast";
  testing::OrbFolder folder;
  testing::PutHandoffSite(folder);
  LockHolder holder(folder.root.path() / "ZUZIROD.LCK");
  ASSERT_TRUE(holder.held());
  const auto before = folder.root.Snapshot();

  // The clock runs fast from the runner's own start: the tests' shared record of a faked clock
  // (and the date sweep's steady clocks) would start it elsewhere.
  const auto start = std::chrono::steady_clock::now();
  const testing::CommandResult result = testing::RunCommand(folder.Command(
      "unset FAKETIME_DONT_FAKE_MONOTONIC FAKETIME_SHARED; LD_PRELOAD='" + testing::kLibFaketime +
      "' FAKETIME='+0 x100' exec orbmaint-run --site PROG 2>ERR"));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.exit_code, 8) << result.output;
  EXPECT_EQ(folder.File("ERR"),
            "orbmaint-run: a run of orb (or another orbmaint-run) has held the hand-off's lock "
            "ZUZIROD.LCK for 60 s; batch kept\n");
  EXPECT_GE(waited, 300ms) << "the runner did not wait for the lock";
  auto after = folder.root.Snapshot();
  after.erase("ERR");
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace orb
