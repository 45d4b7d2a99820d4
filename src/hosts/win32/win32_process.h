#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"

namespace orb::win32 {

// The running program as Windows started it.
class Win32Process final : public host::ProcessInfo {
 public:
  // Reads the program file's path and the command line once, at start-up.
  Win32Process();
  // The program file's full Windows path ("C:\ORB\ORB.EXE").
  std::optional<std::string> ProgramPath() override;
  // The raw command tail, as DOS passed it: see CommandTailOf.
  std::string CommandLine() override;

  // The program file's Windows path, as the module's file name gives it.
  const std::optional<std::wstring>& WindowsProgramPath() const { return program_path_; }
  // The folder of the program file, with its last "\\" (C:\\ stays the root); empty when it
  // is not known.
  std::wstring WindowsProgramFolder() const;

 private:
  std::optional<std::wstring> program_path_;
  std::wstring command_line_;
};

// The value of an environment variable; empty when it is not set.
std::wstring EnvironmentVariable(const wchar_t* name);

// What follows the program name in a Windows command line, every character as it is: the blanks
// before the first argument, quotes and all, since DOS has no quoting. The program name ends at
// its closing quote when it starts with one, else at the first blank or tab.
std::wstring_view CommandTailOf(std::wstring_view command_line);

}  // namespace orb::win32
