/*
 * Checks what the program decides at its start: whether to run on the nodelist or to show the
 * setup form, and which paths it derives from its own location. Choose puts a command line into
 * the fake process, reads the start values from it and hands them to ProgramStart, leaving them in
 * the fixture for the test to look at. The program path and the config files must therefore be in
 * place before Choose is called. The last test goes through RunProgram instead and looks at the
 * exit status, the diagnostics and the screen.
 */
#include "start/program_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/exit_status.h"
#include "fake_host.h"

namespace orb {
namespace {

class Start : public ::testing::Test {
 protected:
  Start() {
    fake.folder.PutDirectory("tools");
    fake.process.program_path = "D:\\tools\\orb";
  }
  void WriteConfigFile(const std::string& where) {
    fake.folder.Put(where, "A\\\r\nB\\\r\nN\r\nZIP\r\n\r\n");
  }
  start::StartChoice Choose(const std::string& command_line) {
    fake.process.command_line = command_line;
    // ProgramStart works on the values read here, so this must come after the command line is set.
    start = start::ReadStartValues(fake.process);
    text::Console console(fake.video, fake.display);
    dos::UnopenedFile unreadable;
    return start::ProgramStart(console, fake.files, start, unreadable);
  }

  testing::FakeHost fake;
  program::StartValues start;
};

TEST_F(Start, TheConfigurationLivesInTheProgramDirectory) {
  WriteConfigFile("tools/ORB.CFG");
  EXPECT_EQ(Choose("-log"), start::StartChoice::NodelistRun);
  EXPECT_EQ(start.program_directory, "D:\\TOOLS\\");
  EXPECT_EQ(start.config_path, "D:\\TOOLS\\ORB.CFG");
  EXPECT_EQ(start.command_tail, "-LOG");
}

TEST_F(Start, WithoutTheDefaultFileOrWithSetupTheFormIsChosen) {
  WriteConfigFile("tools/OTHER.CFG");
  WriteConfigFile("ORB.CFG");  // beside, not in the program directory
  // "-Config:OTHER" changes nothing even though tools/OTHER.CFG exists: the choice hangs on
  // ORB.CFG in the program directory.
  for (const char* line : {"", "-Config:OTHER", "?", "-Help"}) {
    EXPECT_EQ(Choose(line), start::StartChoice::SetupForm) << line;
  }
  WriteConfigFile("tools/ORB.CFG");
  EXPECT_EQ(Choose("-log -setup"), start::StartChoice::SetupForm);
  // The option is found as a substring, so letters around it don't matter.
  EXPECT_EQ(Choose("x-SETUPx"), start::StartChoice::SetupForm);
  EXPECT_EQ(Choose("-ZapNL"), start::StartChoice::NodelistRun);
}

TEST_F(Start, APathWithoutBackslashGivesAnEmptyProgramDirectory) {
  fake.process.program_path = "ORB";
  Choose("");
  EXPECT_EQ(start.program_directory, "");
  EXPECT_EQ(start.config_path, "ORB.CFG");
  // With no program path at all, the config path is again the bare file name.
  fake.process.program_path.reset();
  Choose("");
  EXPECT_EQ(start.config_path, "ORB.CFG");
}

// The form is drawn when standard input or output is a terminal; with neither, one line on
// standard error names the file and its host folder, and the run ends as for no settings.
TEST_F(Start, WithoutATerminalTheFormIsNotDrawn) {
  struct Case {
    bool input_redirected;
    bool output_redirected;
    bool drawn;
  };
  const Case cases[] = {{true, true, false}, {false, true, true}, {true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "input " << c.input_redirected << ", output " << c.output_redirected);
    // A host of its own for each case, so diagnostics and screen lines of one case can't satisfy
    // the next.
    testing::FakeHost host;
    // The directory stays empty: with no ORB.CFG in it, the start leads to the form.
    host.folder.PutDirectory("tools");
    host.process.program_path = "D:\\tools\\orb";
    host.streams.input_redirected = c.input_redirected;
    host.streams.output_redirected = c.output_redirected;
    host.streams.terminal_size = std::pair{80, 25};
    EXPECT_EQ(start::RunProgram(host.host), dos::StatusCode(dos::ExitStatus::Configuration));
    // Exactly one of the two must happen: the form on the screen or a line in the diagnostics.
    EXPECT_EQ(host.streams.diagnostics.empty(), c.drawn);
    if (!c.drawn) {
      ASSERT_EQ(host.streams.diagnostics.size(), 1u);
      EXPECT_NE(host.streams.diagnostics[0].find("ORB.CFG in " + host.folder.Host("tools/")),
                std::string::npos)
          << host.streams.diagnostics[0];
    }
    const std::vector<std::string> lines = host.Lines();
    const bool form = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("[ORB Config Setup]") != std::string::npos;
    });
    EXPECT_EQ(form, c.drawn);
  }
}

}  // namespace
}  // namespace orb
