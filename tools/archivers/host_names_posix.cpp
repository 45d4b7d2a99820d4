/*
 * Names and paths pass through unchanged.
 */
#include "archivers/host_names.h"

namespace orb::archivers {

std::filesystem::path HostPath(const std::string& name) {
  return name;
}

std::string NameOf(const std::filesystem::path& path) {
  return path.string();
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // With argc 0 there is no program name to step over.
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

}  // namespace orb::archivers
