// The setup form without a terminal, as under cron or a service: with neither standard input
// nor standard output a terminal, nobody could see the form or answer it, so it is not drawn.
// One line says where ORB.CFG was looked for and how to make it, and the status is non-zero.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "dos/exit_status.h"
#include "orb_folder.h"
#include "spawned.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) {
    ++count;
  }
  return count;
}

TEST(FormWithoutTerminal, IsNotDrawnAndALineSaysHowToMakeTheSettings) {
  struct Case {
    const char* name;
    bool settings;  // PROG/ORB.CFG is there
    const char* arguments;
  };
  const Case cases[] = {
      {"no ORB.CFG", false, "-Log -ZapNL -ZapOld"},
      {"no ORB.CFG, the help asked for", false, "?"},
      {"-Setup", true, "-Setup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::OrbFolder folder;
    folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    if (!c.settings) fs::remove(folder.root.path() / "PROG/ORB.CFG");
    // Standard input from /dev/null; output and error to a pipe, as cron's mail or orb.out.
    testing::Spawned run(folder.Command("exec " + folder.Orb() + " " + c.arguments));
    ASSERT_TRUE(run.GroupEnded(30s)) << run.Output();
    ASSERT_TRUE(run.status() && WIFEXITED(*run.status())) << run.Output();
    EXPECT_EQ(WEXITSTATUS(*run.status()), dos::StatusCode(dos::ExitStatus::Configuration))
        << run.Output();

    const std::string out = run.Output();
    EXPECT_EQ(out.find("[ORB Config Setup]"), std::string::npos) << out;
    EXPECT_EQ(out.find("Command Line Options List"), std::string::npos) << out;
    // One line of the program's own: the host folder looked in, and what to run in a terminal.
    const std::string program_folder = fs::canonical(folder.root.path() / "PROG").string() + "/";
    EXPECT_EQ(Count(out, "\n"), 1u) << out;
    EXPECT_TRUE(out.starts_with("orb: ")) << out;
    EXPECT_NE(out.find(program_folder), std::string::npos) << out;
    EXPECT_NE(out.find("ORB.CFG"), std::string::npos) << out;
    EXPECT_NE(out.find("orb -Setup"), std::string::npos) << out;
    EXPECT_NE(out.find("terminal"), std::string::npos) << out;

    // Nothing is made, changed or archived.
    EXPECT_EQ(folder.File("PROG/ORB.CFG"),
              c.settings ? std::optional(testing::SettingsFile()) : std::nullopt);
    EXPECT_FALSE(folder.File("PROG/ORB.LOG"));
    EXPECT_FALSE(folder.File("ARC/" + folder.Archive()));
  }
}

}  // namespace
}  // namespace orb
