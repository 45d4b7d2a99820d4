#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace orb::platform {

class PosixProcess final : public ProcessInfo {
 public:
  // Works out the program's path once, from the name it was started by, before the program can
  // change its current directory.
  PosixProcess(int argc, char** argv);
  std::optional<std::string> ProgramPath() override;
  std::string CommandLine() override;

  // The host path of the program file, as it was started; nothing when the host cannot tell.
  const std::optional<std::string>& HostProgramPath() const { return host_program_path_; }

 private:
  std::vector<std::string> arguments_;
  std::optional<std::string> host_program_path_;
};

// The path by which a program was started: a name holding "/" as given, relative to
// `start_directory`; a bare name as the first executable file of that name in `search_path`
// (colon-separated, an empty entry is the start directory). Only when that path is the
// `running` file itself (the same file, links followed); else `running`, the file the system
// says is running. "." and ".." parts are taken out, symbolic links are kept.
std::optional<std::string> StartedProgramPath(const std::string& started_as,
                                              const std::string& start_directory,
                                              const std::string& search_path,
                                              const std::optional<std::string>& running);

// A host path in DOS form: "/" becomes "\".
std::string HostPathToDos(std::string path);

}  // namespace orb::platform
