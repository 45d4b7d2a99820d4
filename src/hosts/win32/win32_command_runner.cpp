/*
 * Turns one DOS command line into one child process and streams its output to a callback. Run cuts
 * off the program word, FindProgram maps it to a full path, StartProgram launches it with the text
 * from ChildCommandLine, and Run then drains the pipe and waits. A program that cannot be found or
 * started still counts as a completed run: the callback gets a message and the result is kOk. DOS
 * errors are left for an overlong line and for NUL or pipe handles that cannot be made.
 */
#include "hosts/win32/win32_command_runner.h"

#include <array>
#include <cwctype>

#include "dos/dos_names.h"
#include "dos/failures.h"
#include "hosts/win32/win32_error_map.h"
#include "hosts/win32/win32_text.h"
#include "hosts/win32/windows_api.h"

namespace orb::win32 {

namespace {

constexpr std::size_t kLongestCommandLine = 124;
constexpr std::string_view kBadCommand = "Bad command or file name\r\n";
// The order in which the command interpreter tried a bare program name.
constexpr std::array<const wchar_t*, 4> kProgramExtensions = {L".COM", L".EXE", L".BAT", L".CMD"};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A program word with a folder or drive names its file; a bare one is looked for on the way.
bool NamesItsFile(std::string_view word) {
  return word.find_first_of("\\/") != std::string_view::npos || !dos::DrivePrefix(word).empty();
}

bool EndsWithIgnoringCase(std::wstring_view text, std::wstring_view end) {
  if (text.size() < end.size()) return false;
  text = text.substr(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (std::towupper(text[i]) != std::towupper(end[i])) return false;
  }
  return true;
}

bool IsBatchFile(std::wstring_view program) {
  return EndsWithIgnoringCase(program, L".BAT") || EndsWithIgnoringCase(program, L".CMD");
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Empty pieces are dropped, so "A;;B" gives A and B; an empty entry never becomes a folder to
// search.
std::vector<std::wstring> SplitSearchPath(const std::wstring& search_path) {
  std::vector<std::wstring> directories;
  std::size_t start = 0;
  while (start <= search_path.size()) {
    std::size_t end = search_path.find(L';', start);
    if (end == std::wstring::npos) end = search_path.size();
    if (end > start) directories.push_back(search_path.substr(start, end - start));
    start = end + 1;
  }
  return directories;
}

// The file `name` in `directory`, with `extension` when the name has none, as a full path. Not
// SearchPathW, which takes a ";" in the folder's name for the end of a folder.
std::optional<std::wstring> Search(const std::wstring& directory, const std::wstring& name,
                                   const wchar_t* extension) {
  const std::wstring file =
      JoinWindowsPath(directory, extension == nullptr ? name : name + extension);
  // With no buffer the call returns the size including the ending null; the second call returns
  // the length without it. A result that is not smaller than the buffer therefore means the path
  // did not fit.
  const DWORD length = GetFullPathNameW(file.c_str(), 0, nullptr, nullptr);
  if (length == 0) return std::nullopt;
  std::wstring path(length, L'\0');
  const DWORD written = GetFullPathNameW(file.c_str(), length, path.data(), nullptr);
  if (written == 0 || written >= length) return std::nullopt;
  path.resize(written);
  if (!IsFile(path)) return std::nullopt;
  return path;
}

// Closes a handle however Run is left.
struct Owned {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~Owned() { Reset(); }
  void Reset() {
    // Both values mean no handle: CreateFileW fails with INVALID_HANDLE_VALUE, StartProgram with
    // null.
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
};

}  // namespace

// For C:\T\A.BAT and the tail " x" the result is cmd.exe /C ""C:\T\A.BAT" x"; an .EXE keeps just
// the inner quotes, which hold a path with spaces together.
std::wstring ChildCommandLine(const std::wstring& program, std::wstring_view tail) {
  std::wstring line = L"\"" + program + L"\"";
  line += tail;
  if (!IsBatchFile(program)) return line;
  // cmd.exe takes what follows /C as it is when the whole of it is quoted once more.
  return L"cmd.exe /C \"" + line + L"\"";
}

HANDLE StartProgram(const std::wstring& program, std::wstring_view tail, HANDLE input,
                    HANDLE output, DWORD& error) {
  // CreateProcessW may write into the command line it is given, so it needs a buffer of its own.
  std::wstring child_line = ChildCommandLine(program, tail);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input != nullptr ? input : GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output != nullptr ? output : GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = output != nullptr ? output : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  // Handle inheritance must be on for the child to get the three standard handles. With no
  // separate program name, Windows takes the program from the first word of the line.
  if (CreateProcessW(nullptr, child_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &child) == 0) {
    error = GetLastError();
    return nullptr;
  }
  CloseHandle(child.hThread);
  return child.hProcess;
}

Win32CommandRunner::Win32CommandRunner(Win32Files& files, const std::wstring& program_folder,
                                       const std::wstring& search_path)
    : files_(files), program_folder_(program_folder), search_path_(search_path) {
  if (!program_folder.empty()) search_directories_.push_back(program_folder);
  for (std::wstring& directory : SplitSearchPath(search_path)) {
    search_directories_.push_back(std::move(directory));
  }
}

std::optional<std::wstring> Win32CommandRunner::FindProgram(std::string_view word) {
  // Only a dot after the last separator counts: A.B\PROG has no extension. Without a separator,
  // npos + 1 wraps to 0 and the whole word is searched.
  const bool has_extension = word.find('.', word.find_last_of("\\/:") + 1) != std::string::npos;
  std::vector<std::wstring> directories;
  std::wstring name;
  if (NamesItsFile(word)) {
    const host::DosResult<std::wstring> path = files_.WindowsPath(word);
    if (!path.ok()) return std::nullopt;
    // The separator stays with the folder, so D:PROG splits into D: and PROG and still means drive
    // D's current directory.
    const std::size_t separator = path.value.find_last_of(L"\\/:");
    directories.push_back(separator == std::wstring::npos ? L"."
                                                          : path.value.substr(0, separator + 1));
    name = path.value.substr(separator == std::wstring::npos ? 0 : separator + 1);
  } else {
    // The current directory first, then the program's folder, then PATH.
    directories.push_back(L".");
    directories.insert(directories.end(), search_directories_.begin(), search_directories_.end());
    name = WideFromDos(word);
  }
  // A word that ends in a separator leaves no name; going on would look for a file called just
  // ".COM".
  if (name.empty()) return std::nullopt;
  // Folders are the outer loop: a .CMD in an earlier folder wins over a .COM in a later one.
  for (const std::wstring& directory : directories) {
    if (has_extension) {
      if (auto found = Search(directory, name, nullptr)) return found;
      continue;
    }
    for (const wchar_t* extension : kProgramExtensions) {
      if (auto found = Search(directory, name, extension)) return found;
    }
  }
  return std::nullopt;
}

std::string Win32CommandRunner::Searched(std::string_view word) {
  if (NamesItsFile(word)) {
    const host::DosResult<std::wstring> path = files_.WindowsPath(word);
    return path.ok() ? Utf8FromWide(path.value) : Utf8FromWide(WideFromDos(word));
  }
  const std::wstring beside = program_folder_.empty() ? L"" : L", " + program_folder_;
  return Utf8FromWide(L"the current folder" + beside + L" and PATH " + search_path_);
}

host::DosError Win32CommandRunner::Run(std::string_view command_line,
                                       const std::function<void(std::string_view)>& output) {
  // Cleared before any early return, so LastProgramNotFound speaks only of the latest Run.
  not_found_.reset();
  if (command_line.size() > kLongestCommandLine) return dos::ILLEGAL_FUNCTION_CALL;
  std::size_t start = 0;
  while (start < command_line.size() && IsBlank(command_line[start])) ++start;
  std::size_t end = start;
  while (end < command_line.size() && !IsBlank(command_line[end])) ++end;
  // A line that is empty or all blanks starts nothing and succeeds without output.
  if (end == start) return host::kOk;
  const std::string_view word = command_line.substr(start, end - start);
  const std::optional<std::wstring> program = FindProgram(word);
  if (!program) {
    not_found_ = host::ProgramNotFound{Utf8FromWide(WideFromDos(word)), Searched(word)};
    output(kBadCommand);
    return host::kOk;
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Owned null_input;
  null_input.handle = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherited, OPEN_EXISTING, 0, nullptr);
  if (null_input.handle == INVALID_HANDLE_VALUE) return DosErrorFromWin32(GetLastError());
  Owned output_read;
  Owned output_write;
  if (CreatePipe(&output_read.handle, &output_write.handle, &inherited, 0) == 0) {
    return DosErrorFromWin32(GetLastError());
  }
  // Only the child's end is inherited.
  SetHandleInformation(output_read.handle, HANDLE_FLAG_INHERIT, 0);

  DWORD error = 0;
  Owned process;
  // The tail keeps the blank that ended the word, which is what separates the quoted program from
  // its arguments: "PROG A B" passes " A B".
  process.handle = StartProgram(*program, WideFromDos(command_line.substr(end)), null_input.handle,
                                output_write.handle, error);
  if (process.handle == nullptr) {
    // A program that is there but cannot be started is reported as the command interpreter
    // reports a command it cannot run, and the run goes on.
    output(std::string(word) + ": cannot execute: error " + std::to_string(error) + "\r\n");
    return host::kOk;
  }
  // Ours closed, the pipe ends when the child and whatever it started are done with it.
  output_write.Reset();
  null_input.Reset();
  std::array<char, 4096> buffer{};
  for (;;) {
    DWORD count = 0;
    // Chunks end wherever a read ends, so a line may reach the callback in pieces. The read fails
    // once the last write end of the pipe is closed, which is the normal way out.
    if (ReadFile(output_read.handle, buffer.data(), static_cast<DWORD>(buffer.size()), &count,
                 nullptr) == 0 ||
        count == 0) {
      break;
    }
    output(std::string_view(buffer.data(), count));
  }
  // Waiting comes after draining: a child blocked on a full pipe would never exit. The wait is
  // still needed, since a child can close its output before it ends. Its exit code is not looked
  // at.
  WaitForSingleObject(process.handle, INFINITE);
  return host::kOk;
}

}  // namespace orb::win32
