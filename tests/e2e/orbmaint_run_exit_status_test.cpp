// The exit-status table of orbmaint-run(1) on the built runner: each status the page's EXIT
// STATUS section lists is driven by a row of the table below, and the runner ends with the
// number the page gives that situation. The numbers come from the page alone: a status changed
// in the runner or in the page, or a status the page gains without a row here, fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "handoff_site.h"
#include "manual_page.h"

namespace orb {
namespace {

namespace fs = std::filesystem;

struct Row {
  const char* end;
  testing::PageSituation page;
  std::function<void(const testing::OrbFolder&)> prepare;  // changes the site after orb's run
  std::string arguments = "--site PROG";
};

void AsOrbLeftIt(const testing::OrbFolder&) {}

std::function<void(const testing::OrbFolder&)> Removed(const std::string& relative) {
  return [relative](const testing::OrbFolder& f) { fs::remove_all(f.root.path() / relative); };
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"handed on", {"was handed on and renamed"}, AsOrbLeftIt},
      {"no batch", {"or there was no batch"}, Removed("ZUZIROD.UDO")},
      {"the maintenance program fails",
       {"The maintenance program failed"},
       [](const testing::OrbFolder& f) { f.root.Put("BIN/STATUS", "3"); }},
      {"an unknown argument", {"A wrong command line"}, AsOrbLeftIt, "--sight PROG"},
      {"a folder for a batch",
       {"The batch cannot be read"},
       [](const testing::OrbFolder& f) {
         fs::remove(f.root.path() / "ZUZIROD.UDO");
         f.root.PutDirectory("ZUZIROD.UDO");
       }},
      {"a short settings file",
       {"The settings file cannot be read"},
       [](const testing::OrbFolder& f) { f.root.Put("PROG/ORB.CFG", "D:\\NL\\\r\n"); }},
      {"the archive is not there", {"the archive named is not there"}, Removed("ARC/NODELIST.Z23")},
      {"no maintenance program", {"No maintenance program is found"}, Removed("BIN/ORBMaint")},
      {"the claim cannot be marked done",
       {"the claim could not be renamed to done"},
       [](const testing::OrbFolder& f) { f.root.Put("ZUZIROD.UDO.done/kept"); }},
      {"a folder for the lock",
       {"could not be taken at all"},
       [](const testing::OrbFolder& f) { f.root.PutDirectory("ZUZIROD.LCK"); }},
  };
  return rows;
}

const std::vector<testing::ManualStatus>& PageStatuses() {
  static const std::vector<testing::ManualStatus> statuses =
      testing::ManualExitStatuses(testing::ManualPage("orbmaint-run.1"));
  return statuses;
}

TEST(RunnerExitStatus, EveryStatusOfThePageHasARow) {
  ASSERT_GE(PageStatuses().size(), 9u) << "the page's section is not read as it is written";
  std::vector<testing::PageSituation> situations;
  for (const Row& row : Rows()) situations.push_back(row.page);
  EXPECT_EQ(testing::StatusesWithoutSituation(PageStatuses(), situations),
            std::vector<std::string>{});
}

TEST(RunnerExitStatus, EachEndHasThePagesStatus) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.end);
    const std::optional<int> status = testing::PageStatusOf(PageStatuses(), row.page);
    if (!status) continue;
    testing::OrbFolder site;
    testing::PutHandoffSite(site);
    row.prepare(site);
    const testing::CommandResult result = testing::RunHandoff(site, row.arguments);
    EXPECT_EQ(result.exit_code, *status) << result.output << site.File("ERR").value_or("");
  }
}

}  // namespace
}  // namespace orb
