#include "hosts/win32/win32_host.h"
#include "start/program_start.h"

int main() {
  orb::platform::Win32Host host;
  return orb::RunProgram(host.host());
}
