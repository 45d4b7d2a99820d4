// pkzip.exe: the archiver that ORB runs on Windows, as tools/archivers/pkzip_command.h describes.
#include <iostream>
#include <string>
#include <vector>

#include "archivers/pkzip_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return orb::archivers::RunPkzip(arguments, std::cout, std::cerr);
}
