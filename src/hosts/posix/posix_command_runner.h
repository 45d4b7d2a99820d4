// Runs a DOS command line on a POSIX host the way the command interpreter did, but without a
// shell: the words go to the program as they are, so no setting can start a second command.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace orb::posix {

class PosixCommandRunner final : public host::CommandRunner {
 public:
  // `search_path` is the value of PATH: directories separated by ":", an empty one meaning the
  // current directory.
  PosixCommandRunner(host::FileServices& files, const std::string& search_path);

  host::DosError Run(std::string_view command_line,
                     const std::function<void(std::string_view)>& output) override;
  std::optional<host::ProgramNotFound> LastProgramNotFound() override { return not_found_; }

 private:
  // The host file of the program word, when it is a regular executable file.
  std::optional<std::string> FindProgram(const std::string& word);
  // Where FindProgram looked for a program word.
  std::string Searched(const std::string& word);
  std::string HostArgument(const std::string& word);

  host::FileServices& files_;
  std::string search_path_;
  std::vector<std::string> search_directories_;
  std::optional<host::ProgramNotFound> not_found_;
};

}  // namespace orb::posix
