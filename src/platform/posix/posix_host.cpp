#include "platform/posix/posix_host.h"

#include <signal.h>

#include <cstdlib>

namespace orb::platform {

namespace {

DriveTable DrivesFromEnvironment() {
  return DriveTable::FromEnvironment([](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

}  // namespace

PosixHost::PosixHost(int argc, char** argv)
    : files_(DrivesFromEnvironment()),
      process_(argc, argv),
      host_{files_, clock_, process_, plain_console_} {
  // A closed standard output must never stop a run half way.
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace orb::platform
