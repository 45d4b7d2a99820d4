// The built program when the world around an unattended run misbehaves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "orb_folder.h"
#include "spawned.h"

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

bool EndedWithZero(const Finished& finished) {
  return finished.ended && WIFEXITED(finished.status) && WEXITSTATUS(finished.status) == 0;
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
    EXPECT_TRUE(EndedWithZero(finished)) << finished.status << "\n" << finished.output;
    ExpectOnlyRunLogLines(folder);
    EXPECT_EQ(testing::ArchiveCheck(folder.root.Host("ARC/" + folder.Archive())), "OK");
    EXPECT_EQ(folder.File("ZUZIROD.UDO"), folder.Handoff());
  }
}

}  // namespace
}  // namespace orb
