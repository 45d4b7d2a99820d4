// The commands the benchmarks time: a program run as a child with its own environment, its
// streams on /dev/null, and its peak memory read when it ends.
#pragma once

#include <string>
#include <vector>

namespace orb::bench {

// This process's environment with some variables set anew; ZIP, ZIPOPT and the drive mappings
// of ORB are left out.
std::vector<std::string> Environment(const std::vector<std::string>& replaced);

struct Command {
  std::vector<std::string> arguments;  // the first is the program, looked up on PATH
  std::vector<std::string> environment;
  std::string directory;
  int status = 0;  // the exit status a good run ends with: 10 for a search that finds nothing
};

// Runs the command with all three standard streams on /dev/null. The peak memory in bytes,
// the largest of the child's and its own children's, or -1 when it did not exit with its status.
long Run(Command command);

}  // namespace orb::bench
