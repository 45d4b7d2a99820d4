// What the program learns once at its start and only reads afterwards.
#pragma once

#include <string>

namespace orb::program {

struct StartValues {
  std::string command_tail;       // upper-cased, leading blanks removed
  std::string program_directory;  // up to and including the last "\", or empty
  // The program directory followed by ORB.CFG; a run given -Config: reads another file instead.
  std::string config_path;
};

}  // namespace orb::program
