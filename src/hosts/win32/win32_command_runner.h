// Runs a DOS command line on Windows the way the command interpreter did: the program word found
// in the current directory, then in the program's own folder (so that the archivers beside
// orb.exe are found whatever folder a scheduled task starts in), then along PATH, as a .COM,
// .EXE, .BAT or .CMD file when it has no extension, started with the rest of the line as its
// command tail. Batch files go through cmd.exe /C. The child's output comes back through one pipe;
// its input is NUL.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "hosts/win32/win32_files.h"
#include "hosts/win32/windows_api.h"

namespace orb::win32 {

class Win32CommandRunner final : public host::CommandRunner {
 public:
  // `program_folder` is the folder of orb.exe (empty: none); `search_path` is the value of PATH:
  // directories separated by ";".
  Win32CommandRunner(Win32Files& files, const std::wstring& program_folder,
                     const std::wstring& search_path);

  host::DosError Run(std::string_view command_line,
                     const std::function<void(std::string_view)>& output) override;
  std::optional<host::ProgramNotFound> LastProgramNotFound() override { return not_found_; }

  // The program file of a program word; nothing when there is none.
  std::optional<std::wstring> FindProgram(std::string_view word);

 private:
  // Where FindProgram looked for a program word.
  std::string Searched(std::string_view word);

  Win32Files& files_;
  std::wstring program_folder_;
  std::wstring search_path_;
  std::vector<std::wstring> search_directories_;
  std::optional<host::ProgramNotFound> not_found_;
};

// The Windows command line that starts `program` with the DOS command tail `tail` (which starts
// with the blanks that followed the program word): a batch file through cmd.exe /C.
std::wstring ChildCommandLine(const std::wstring& program, std::wstring_view tail);

// Starts `program` with the command tail `tail` as ChildCommandLine puts it. `input` and
// `output` become its standard input and its standard output and error; a null one is ours.
// The process's handle for the caller to wait for and close; null, with the error in `error`,
// when it could not be started.
HANDLE StartProgram(const std::wstring& program, std::wstring_view tail, HANDLE input,
                    HANDLE output, DWORD& error);

}  // namespace orb::win32
