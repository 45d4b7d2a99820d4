// orbmaint-run.exe: the hand-off runner of handoff_run.h with the Windows host's files and its
// way of finding and starting a program, as the command interpreter found ORBMaint.BAT: in the
// current directory, then in the runner's own folder, then along PATH.
#include <optional>
#include <string>

#include "dos/failures.h"
#include "handoff_run.h"
#include "hosts/win32/win32_command_runner.h"
#include "hosts/win32/win32_error_map.h"
#include "hosts/win32/win32_files.h"
#include "hosts/win32/win32_process.h"
#include "hosts/win32/win32_text.h"
#include "hosts/win32/windows_api.h"

namespace {

using orb::handoff::MaintEnd;
using orb::handoff::WriteTime;
using orb::win32::Utf8FromWide;
using orb::win32::WideFromUtf8;

// Goes by way of the DOS error, so that these reasons are worded like those the runner takes from
// FailureText itself. Pass the code straight from the failed call, before another call can change
// it.
std::string SystemWords(DWORD error) {
  return std::string(orb::dos::FailureText(orb::win32::DosErrorFromWin32(error)));
}

// An argument as cmd.exe gives it to a batch file: quoted when a blank or a separator would cut
// it.
std::wstring Argument(const std::string& path) {
  std::wstring wide = orb::win32::WideFromUtf8(path);
  // "C:\BBS\NODELIST" goes as it is, "C:\MY BBS\NODELIST" in quotes. A Windows file name cannot
  // hold a quote, so none has to be escaped inside.
  if (wide.find_first_of(L" \t;,=") == std::wstring::npos) return wide;
  return L"\"" + wide + L"\"";
}

// Answers the runner's requests with the wide Windows calls, turning UTF-8 paths into UTF-16 on
// the way in and results back on the way out. files_ serves both the DOS lookups and the program
// search of runner_, and SettingsName pins the program folder in it.
class Win32RunnerHost final : public orb::handoff::RunnerHost {
 public:
  orb::host::FileServices& Files() override { return files_; }

  std::string AbsolutePath(const std::string& host_path) override {
    const std::wstring wide = orb::win32::WideFromUtf8(host_path);
    // The first call counts the closing null and the second does not: for "C:\BBS\ORB.CFG" they
    // give 15 and 14. A second result that is not below the first means the buffer was too small,
    // and the path is then returned as it was given.
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return host_path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    full.resize(written < length ? written : 0);
    return full.empty() ? host_path : orb::win32::Utf8FromWide(full);
  }

  std::string SettingsName(const std::string& host_path) override {
    const std::wstring wide = orb::win32::WideFromUtf8(host_path);
    // Keeps the closing separator: "C:\BBS\ORB.CFG" pins "C:\BBS\". Without a separator npos + 1
    // wraps to 0, and the folder is empty.
    files_.PinProgramFolder(wide.substr(0, wide.find_last_of(L"\\/") + 1));
    return DosName(host_path);
  }

  std::string DosName(const std::string& host_path) override {
    return orb::win32::DosFromWide(orb::win32::WideFromUtf8(host_path), orb::win32::kNoDosSymbol);
  }

  bool Missing(const std::string& host_path) override {
    if (GetFileAttributesW(orb::win32::WideFromUtf8(host_path).c_str()) !=
        INVALID_FILE_ATTRIBUTES) {
      return false;
    }
    const DWORD error = GetLastError();
    // Other errors, such as a denied access, count as present, so that Run does not take a batch
    // it cannot examine for no batch at all.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }

  std::optional<std::string> ReadSmallFile(const std::string& host_path, std::size_t largest,
                                           std::string& why) override {
    const std::wstring wide = orb::win32::WideFromUtf8(host_path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Tested before the open because CreateFileW, called without backup semantics, refuses a
    // folder with an access error, which would hide the real reason.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      why = "not a regular file";
      return std::nullopt;
    }
    // Full sharing lets the open succeed while another process has the file open for writing, and
    // does not stop others from renaming it.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      why = SystemWords(GetLastError());
      return std::nullopt;
    }
    std::string bytes;
    // A device or a pipe can be opened by name too. Setting `why` here also keeps the loop below
    // from reading it.
    if (GetFileType(file) != FILE_TYPE_DISK) why = "not a regular file";
    while (why.empty()) {
      char buffer[1024];
      DWORD count = 0;
      if (ReadFile(file, buffer, sizeof buffer, &count, nullptr) == 0) {
        why = SystemWords(GetLastError());
        break;
      }
      if (count == 0) break;
      bytes.append(buffer, count);
      // Ends the loop through its condition. A file of exactly `largest` bytes passes, and the
      // excess held is at most one buffer.
      if (bytes.size() > largest) why = "larger than a hand-off batch can be";
    }
    CloseHandle(file);
    if (!why.empty()) return std::nullopt;
    return bytes;
  }

  std::optional<WriteTime> RegularFileTime(const std::string& host_path) override {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(orb::win32::WideFromUtf8(host_path).c_str(), GetFileExInfoStandard,
                             &data) == 0 ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
      return std::nullopt;
    }
    // The two halves of a FILETIME, not seconds and a fraction. The high half is compared first,
    // so the order is that of the whole 64-bit time: high 5, low 0xFFFFFFFF is older than high 6,
    // low 0.
    return WriteTime{static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime),
                     static_cast<std::int64_t>(data.ftLastWriteTime.dwLowDateTime)};
  }

  std::optional<std::string> FindProgram(const std::optional<std::string>& wanted,
                                         std::span<const std::string_view> names) override {
    if (wanted) {
      const std::optional<std::wstring> found = runner_.FindProgram(*wanted);
      return found ? std::optional<std::string>(orb::win32::Utf8FromWide(*found)) : std::nullopt;
    }
    // Here the name counts before the folder: runner_ finishes its search for one name before the
    // next is tried, so a first name found on PATH wins over a second one in the current
    // directory.
    for (const std::string_view name : names) {
      if (const std::optional<std::wstring> found = runner_.FindProgram(name)) {
        return orb::win32::Utf8FromWide(*found);
      }
    }
    return std::nullopt;
  }

  // A null value deletes the variable from our own environment, so a first hand-off is not flagged
  // by a retry made earlier in the same run or by a value the runner inherited.
  MaintEnd RunProgram(const std::string& program, const std::string& first,
                      const std::string& second, bool retry) override {
    // The child is given our environment; the runner starts nothing else meanwhile.
    SetEnvironmentVariableW(L"ORB_HANDOFF_RETRY", retry ? L"1" : nullptr);
    DWORD error = 0;
    HANDLE process = orb::win32::StartProgram(orb::win32::WideFromUtf8(program),
                                              L" " + Argument(first) + L" " + Argument(second),
                                              nullptr, nullptr, error);
    if (process == nullptr) return {false, false, SystemWords(error)};
    WaitForSingleObject(process, INFINITE);
    // Starts as a failure: if the exit code cannot be had, the batch is not marked done. The wait
    // above must come first, since a running process reports STILL_ACTIVE.
    DWORD status = 1;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    if (status == 0) return {true, true, ""};
    return {true, false, "exit status " + std::to_string(status)};
  }

  std::string Rename(const std::string& from, const std::string& to) override {
    // Replacing is needed because the ".done" file of an earlier batch may still be there.
    // Write-through holds the return until the move is on the disk.
    if (MoveFileExW(orb::win32::WideFromUtf8(from).c_str(), orb::win32::WideFromUtf8(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      return "";
    }
    return SystemWords(GetLastError());
  }

  std::string_view SearchedPlaces() override {
    return "the current directory, the folder of orbmaint-run.exe or on PATH";
  }

 private:
  // The order of these members matters: runner_ is built from files_ and process_, so it must stay
  // below both. PATH is read once, when the host is made.
  orb::win32::Win32Files files_;
  orb::win32::Win32Process process_;
  orb::win32::Win32CommandRunner runner_{files_, process_.WindowsProgramFolder(),
                                         orb::win32::EnvironmentVariable(L"PATH")};
};

}  // namespace

int main(int argc, char** argv) {
  Win32RunnerHost host;
  return orb::handoff::Run(argc, argv, host);
}
