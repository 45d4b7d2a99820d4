#include "start/program_start.h"

#include <gtest/gtest.h>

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
  StartChoice Choose(const std::string& command_line) {
    fake.process.command_line = command_line;
    start = ReadStartValues(fake.process);
    platform::Console console(fake.video, fake.display);
    return ProgramStart(console, fake.files, start);
  }

  testing::FakeHost fake;
  StartValues start;
};

TEST_F(Start, TheConfigurationLivesInTheProgramDirectory) {
  WriteConfigFile("tools/ORB.CFG");
  EXPECT_EQ(Choose("-log"), StartChoice::NodelistRun);
  EXPECT_EQ(start.program_directory, "D:\\TOOLS\\");
  EXPECT_EQ(start.config_path, "D:\\TOOLS\\ORB.CFG");
  EXPECT_EQ(start.command_tail, "-LOG");
}

TEST_F(Start, WithoutTheDefaultFileOrWithSetupTheFormIsChosen) {
  WriteConfigFile("tools/OTHER.CFG");
  WriteConfigFile("ORB.CFG");  // beside, not in the program directory
  for (const char* line : {"", "-Config:OTHER", "?", "-Help"}) {
    EXPECT_EQ(Choose(line), StartChoice::SetupForm) << line;
  }
  WriteConfigFile("tools/ORB.CFG");
  EXPECT_EQ(Choose("-log -setup"), StartChoice::SetupForm);
  EXPECT_EQ(Choose("x-SETUPx"), StartChoice::SetupForm);
  EXPECT_EQ(Choose("-ZapNL"), StartChoice::NodelistRun);
}

TEST_F(Start, APathWithoutBackslashGivesAnEmptyProgramDirectory) {
  fake.process.program_path = "ORB";
  Choose("");
  EXPECT_EQ(start.program_directory, "");
  EXPECT_EQ(start.config_path, "ORB.CFG");
  fake.process.program_path.reset();
  Choose("");
  EXPECT_EQ(start.config_path, "ORB.CFG");
}

}  // namespace
}  // namespace orb
