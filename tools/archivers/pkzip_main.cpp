// pkzip.exe: the archiver that ORB runs on Windows, as tools/archivers/pkzip_command.h describes.
#include <iostream>

#include "archivers/host_names.h"
#include "archivers/pkzip_command.h"

int main(int argc, char** argv) {
  return orb::archivers::RunPkzip(orb::archivers::ProgramArguments(argc, argv), std::cout,
                                  std::cerr);
}
