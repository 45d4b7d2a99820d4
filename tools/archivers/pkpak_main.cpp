// pkpak.exe: the archiver that ORB runs on Windows, as tools/archivers/pkpak_command.h describes.
#include <iostream>

#include "archivers/host_names.h"
#include "archivers/pkpak_command.h"

int main(int argc, char** argv) {
  return orb::archivers::RunPkpak(orb::archivers::ProgramArguments(argc, argv), std::cout,
                                  std::cerr);
}
