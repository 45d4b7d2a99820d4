/*
 * Builds the Win32 host without arguments and returns RunProgram's result as the exit status.
 */
#include "hosts/win32/win32_host.h"
#include "start/program_start.h"

int main() {
  orb::win32::Win32Host host;
  return orb::start::RunProgram(host.host());
}
