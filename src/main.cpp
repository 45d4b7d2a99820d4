/*
 * Builds the POSIX host from the arguments and returns RunProgram's result as the exit status.
 */
#include "hosts/posix/posix_host.h"
#include "start/program_start.h"

int main(int argc, char** argv) {
  orb::posix::PosixHost host(argc, argv);
  return orb::start::RunProgram(host.host());
}
