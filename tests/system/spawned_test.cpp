// The fixture that starts the tests' programs leaves none of them running: what its command left
// behind is ended when the test is done with the command, an assertion that returns early
// included, also a process that went to a process group of its own; and until then the command
// has not ended while one of them runs.
#include "spawned.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "process_state.h"
#include "temp_folder.h"

namespace orb {
namespace {

using namespace std::chrono_literals;

bool Gone(pid_t pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(Spawned, EndsWhatItsCommandLeftRunningWhereverItWent) {
  testing::TempFolder folder;
  std::vector<pid_t> left;
  {
    // The shell ends at once; one sleep stays in its group, bash's job in a group of its own.
    testing::Spawned run("cd " + testing::ShellQuoted(folder.Host()) +
                         " && { sleep 300 & echo $! >in_group; }"
                         " && bash -c 'set -m; sleep 300 & echo $! >own_group'");
    for (const char* file : {"in_group", "own_group"}) {
      ASSERT_TRUE(testing::WaitUntil([&] {
        return folder.Read(file).find('\n') != std::string::npos;
      })) << run.Output();
      left.push_back(std::stoi(folder.Read(file)));
    }
    EXPECT_FALSE(run.GroupEnded(200ms)) << "the command ended with its sleeps still running";
    for (const pid_t pid : left) EXPECT_FALSE(Gone(pid));
  }
  for (const pid_t pid : left) {
    EXPECT_TRUE(testing::WaitUntil([&] { return Gone(pid); }, 10s)) << pid << " is still there";
  }
}

}  // namespace
}  // namespace orb
