/*
 * Copies the module path and the command line in the constructor, and the Win32Process methods
 * answer from those copies. ProgramPath and CommandLine turn the UTF-16 into code page 437 text
 * with kNoDosSymbol for what has no form, while WindowsProgramFolder stays in UTF-16.
 */
#include "hosts/win32/win32_process.h"

#include "hosts/win32/win32_text.h"
#include "hosts/win32/windows_api.h"

namespace orb::win32 {

namespace {

std::optional<std::wstring> ModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    // A path that does not fit is cut and the call returns the full buffer size, so only a smaller
    // length proves it whole; otherwise the buffer doubles, 260 to 520 and on.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

std::wstring EnvironmentVariable(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  const DWORD written = GetEnvironmentVariableW(name, value.data(), length);
  // The first length counts the closing null and the second does not; a value that grew between
  // the calls no longer fits and comes back empty.
  value.resize(written < length ? written : 0);
  return value;
}

std::wstring_view CommandTailOf(std::wstring_view command_line) {
  std::size_t end = 0;
  if (!command_line.empty() && command_line.front() == L'"') {
    end = command_line.find(L'"', 1);
    // A quote that is never closed takes the whole line as the program name and leaves an empty
    // tail.
    end = end == std::wstring_view::npos ? command_line.size() : end + 1;
  } else {
    end = command_line.find_first_of(L" \t");
    if (end == std::wstring_view::npos) end = command_line.size();
  }
  return command_line.substr(end);
}

Win32Process::Win32Process() : program_path_(ModuleFileName()) {
  const wchar_t* line = GetCommandLineW();
  if (line != nullptr) command_line_ = line;
}

std::optional<std::string> Win32Process::ProgramPath() {
  if (!program_path_) return std::nullopt;
  return DosFromWide(*program_path_, kNoDosSymbol);
}

std::wstring Win32Process::WindowsProgramFolder() const {
  if (!program_path_) return {};
  const std::size_t separator = program_path_->find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : program_path_->substr(0, separator + 1);
}

std::string Win32Process::CommandLine() {
  return DosFromWide(CommandTailOf(command_line_), kNoDosSymbol);
}

}  // namespace orb::win32
