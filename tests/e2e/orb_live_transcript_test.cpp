// The transcript of a run whose output is a file goes out as the run goes on: a run killed while
// its archiver hangs leaves every line it had shown.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "orb_folder.h"
#include "process_state.h"
#include "spawned.h"

namespace orb {
namespace {

using namespace std::chrono_literals;

TEST(LiveTranscript, AKilledRunLeavesTheLinesShownBeforeItsArchiverHung) {
  testing::OrbFolder folder;
  folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
  folder.PutTool("pkzip", "#!/bin/sh\necho 'adding: the first file'\nexec sleep 600\n");
  testing::Spawned run(folder.Command("exec ./PROG/orb -Log >orb.out"));
  const std::string running = "    Running: PKZIP\n";
  const std::string archiver_line = "adding: the first file\n";
  std::string shown;
  testing::WaitUntil(
      [&] {
        shown = folder.File("orb.out").value_or("");
        return shown.find(archiver_line) != std::string::npos;
      },
      30s, 10ms);
  run.Signal(SIGKILL, true);
  ASSERT_TRUE(run.GroupEnded(30s));
  shown = folder.File("orb.out").value_or("");
  EXPECT_TRUE(shown.starts_with("=ORB5E= Version 1.05e")) << shown;
  const std::size_t at = shown.find(running);
  ASSERT_NE(at, std::string::npos) << shown;
  // The command line, then the archiver's own line, each whole.
  const std::size_t command_end = shown.find('\n', at + running.size());
  ASSERT_NE(command_end, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(command_end + 1), archiver_line) << shown;
}

}  // namespace
}  // namespace orb
