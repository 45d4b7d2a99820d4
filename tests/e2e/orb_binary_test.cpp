// The built program, started as an operator would start it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "dos/dos_names.h"
#include "dos/exit_status.h"
#include "temp_folder.h"

namespace orb {
namespace {

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome RunCommand(const std::string& command) {
  Outcome outcome;
  FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
  const int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// The DOS form of a host directory, as the program sees its own folder.
std::string DosDirectory(std::string host) {
  for (char& c : host) c = c == '/' ? '\\' : c;
  return dos::UpperCase(host) + "\\";
}

TEST(OrbBinary, FindsItsConfigurationBesideTheProgramFileNotInTheCurrentDirectory) {
  testing::TempFolder program;
  testing::TempFolder elsewhere;
  std::filesystem::copy_file(ORB_BINARY, program.path() / "orb");
  elsewhere.Put("ORB.CFG", "A\\\r\nB\\\r\nN\r\nZIP\r\n\r\n");
  const std::string start = "cd '" + elsewhere.Host() + "' && '" + program.Host("orb") + "'";
  const std::string program_directory = DosDirectory(std::filesystem::canonical(program.path()));

  // Only the program folder counts: the file in the current directory is not used. Without a
  // terminal for the form the run ends as for unusable settings, naming the folder looked in.
  Outcome outcome = RunCommand(start + " -Config:NONE");
  EXPECT_EQ(outcome.status, dos::StatusCode(dos::ExitStatus::Configuration));
  EXPECT_NE(outcome.output.find("ORB.CFG in " +
                                std::filesystem::canonical(program.path()).string() + "/,"),
            std::string::npos)
      << outcome.output;

  program.Put("ORB.CFG", "A\\\r\nB\\\r\nN\r\nZIP\r\n\r\n");
  outcome = RunCommand(start + " -Config:NONE");
  EXPECT_EQ(outcome.status, dos::StatusCode(dos::ExitStatus::Configuration));
  EXPECT_NE(outcome.output.find("Config File: " + program_directory + "NONE.CFG"),
            std::string::npos)
      << outcome.output;
}

}  // namespace
}  // namespace orb
