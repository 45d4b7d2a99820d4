// The order in which orbmaint-run's renames reach the disk, seen in its system calls under
// strace: each rename of the batch (its claim, its mark as done, its return after a failure) is
// followed by a sync of its folder before anything further happens: before the program starts,
// before another rename, and before the hand-off's lock is let go.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "handoff_site.h"
#include "system_call_trace.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using testing::FirstFrom;
using testing::IsCall;

bool IsRename(const std::string& line) {
  return IsCall(line, "rename") || IsCall(line, "renameat") || IsCall(line, "renameat2");
}

TEST(RunnerDurability, EachRenameIsSyncedWithItsFolderBeforeTheNextStep) {
  if (const std::string why = testing::WhyNoTrace(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    std::function<void(const testing::OrbFolder&)> change;
    std::vector<std::pair<std::string, std::string>> renames;  // in their order
  };
  const std::vector<Case> cases = {
      {"a first hand-off",
       [](const testing::OrbFolder&) {},
       {{"ZUZIROD.UDO", "ZUZIROD.RUN"}, {"ZUZIROD.RUN", "ZUZIROD.UDO.done"}}},
      {"a retry of a dead runner's claim",
       [](const testing::OrbFolder& f) {
         fs::rename(f.root.path() / "ZUZIROD.UDO", f.root.path() / "ZUZIROD.RUN");
       },
       {{"ZUZIROD.RUN", "ZUZIROD.UDO.done"}}},
      {"a program that fails",
       [](const testing::OrbFolder& f) { f.root.Put("BIN/STATUS", "3"); },
       {{"ZUZIROD.UDO", "ZUZIROD.RUN"}, {"ZUZIROD.RUN", "ZUZIROD.UDO"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::OrbFolder folder;
    testing::PutHandoffSite(folder);
    c.change(folder);
    const std::string trace = folder.root.Host("trace");
    const testing::CommandResult run = testing::RunCommand(folder.Command(
        std::string(testing::kTracedSanitizer) +
        "strace -f -qq -y -e signal=none "
        "-e trace=fsync,fdatasync,rename,renameat,renameat2,execve,close,exit_group -o '" +
        trace + "' orbmaint-run --site PROG"));
    ASSERT_TRUE(run.exit_code) << run.output;

    const std::vector<std::string> lines = testing::TraceLines(trace);
    std::string calls;
    for (const std::string& line : lines) calls += line + "\n";
    SCOPED_TRACE(calls);
    const std::string site = "<" + fs::canonical(folder.root.path()).string() + ">";
    const auto program_starts = [](const std::string& line) {
      return IsCall(line, "execve") && line.find("/BIN/ORBMaint\"") != std::string::npos;
    };
    // The runner's own end, not its program's, lets the lock go at the latest.
    const std::string runner = lines.empty() ? "" : lines[0].substr(0, lines[0].find(' ') + 1);
    const auto lock_goes = [&runner](const std::string& line) {
      return (IsCall(line, "close") && line.find("/ZUZIROD.LCK>") != std::string::npos) ||
             (IsCall(line, "exit_group") && line.starts_with(runner));
    };
    const std::size_t started = FirstFrom(lines, 0, program_starts);
    ASSERT_LT(started, lines.size()) << "the program never started";
    std::size_t after = 0;
    for (const auto& rename : c.renames) {
      const std::string& from = rename.first;
      const std::string& to = rename.second;
      const std::size_t renamed = FirstFrom(lines, after, [&](const std::string& line) {
        const std::size_t named = line.find("\"" + from + "\"");
        return IsRename(line) && named != std::string::npos &&
               line.find("\"" + to + "\"", named) != std::string::npos;
      });
      ASSERT_LT(renamed, lines.size()) << from << " never becomes " << to;
      const std::size_t synced = FirstFrom(lines, renamed, [&](const std::string& line) {
        return IsCall(line, "fsync") && line.find(site) != std::string::npos;
      });
      // What must wait for the sync: the program's start, the next rename, the lock's end.
      const std::size_t next_step =
          std::min({renamed < started ? started : lines.size(),
                    FirstFrom(lines, renamed + 1, IsRename), FirstFrom(lines, renamed, lock_goes)});
      EXPECT_LT(synced, next_step)
          << "the rename of " << from << " to " << to << " is not synced before the next step";
      after = renamed + 1;
    }
  }
}

}  // namespace
}  // namespace orb
