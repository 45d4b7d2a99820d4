/*
 * Converts names to wide paths and back, and takes the arguments from the process's wide command
 * line.
 */
#include "archivers/host_names.h"

#include "hosts/win32/win32_text.h"
#include "hosts/win32/windows_api.h"
// After windows.h, which it needs.
#include <shellapi.h>

namespace orb::archivers {

std::filesystem::path HostPath(const std::string& name) {
  return win32::WideFromDos(name);
}

std::string NameOf(const std::filesystem::path& path) {
  return win32::DosFromWide(path.wstring(), win32::kNoDosSymbol);
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // Index 0 is the program's name. When the split fails, words is null and the list stays empty.
  for (int index = 1; words != nullptr && index < count; ++index) {
    arguments.push_back(win32::DosFromWide(words[index], win32::kNoDosSymbol));
  }
  // The array and its strings are one block, so one call frees both.
  if (words != nullptr) LocalFree(words);
  return arguments;
}

}  // namespace orb::archivers
