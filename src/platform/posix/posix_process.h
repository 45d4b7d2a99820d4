#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace orb::platform {

class PosixProcess final : public ProcessInfo {
 public:
  PosixProcess(int argc, char** argv);
  std::optional<std::string> ProgramPath() override;
  std::string CommandLine() override;

 private:
  std::vector<std::string> arguments_;
};

// A host path in DOS form: "/" becomes "\".
std::string HostPathToDos(std::string path);

}  // namespace orb::platform
