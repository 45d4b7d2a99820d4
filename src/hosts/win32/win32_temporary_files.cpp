/*
 * Makes uniquely named hidden files and clears away those of ended processes. The process id in
 * each name links the two halves: Make writes it, and RemoveStale reads it back through
 * TemporaryOwner and asks ProcessEnded about it. A name of another form, or an owner that may
 * still run, leaves the file alone.
 */
#include "hosts/win32/win32_temporary_files.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace orb::win32 {

namespace {

// The process that made a temporary file, read from its name (".orb-<pid>-<16 hex>.tmp");
// nothing for a name of any other form.
std::optional<DWORD> TemporaryOwner(std::wstring_view name) {
  constexpr std::wstring_view kPrefix = L".orb-";
  constexpr std::wstring_view kSuffix = L".tmp";
  constexpr std::size_t kRandomDigits = 16;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = name.find(L'-');
  // Ten digits hold the largest 32-bit id, 4294967295, and keep the sum below from overflowing its
  // 64 bits.
  if (dash == std::wstring_view::npos || dash == 0 || dash > 10) return std::nullopt;
  const std::wstring_view random = name.substr(dash + 1);
  if (random.size() != kRandomDigits || !std::all_of(random.begin(), random.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
      })) {
    return std::nullopt;
  }
  std::uint64_t owner = 0;
  for (const wchar_t c : name.substr(0, dash)) {
    if (c < L'0' || c > L'9') return std::nullopt;
    owner = owner * 10 + static_cast<std::uint64_t>(c - L'0');
  }
  if (owner == 0 || owner > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<DWORD>(owner);
}

bool ProcessEnded(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  // Windows reports an invalid parameter for an id that no process has. Other failures, such as
  // denied access, mean it may be running, so its file stays.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD exit_code = 0;
  // STILL_ACTIVE is 259, so a process that ended with that very code counts as running while its
  // object can still be opened.
  const bool ended = GetExitCodeProcess(process, &exit_code) != 0 && exit_code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

}  // namespace

std::wstring JoinWindowsPath(const std::wstring& directory, std::wstring_view name) {
  std::wstring path = directory;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/' && path.back() != L':') {
    path += L'\\';
  }
  path += name;
  return path;
}

Win32TemporaryFiles::Win32TemporaryFiles() : random_(std::random_device{}()) {}

bool Win32TemporaryFiles::RemoveStale(const std::wstring& directory) {
  std::vector<std::wstring> stale;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(JoinWindowsPath(directory, L".orb-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    // In a do-while loop, continue goes to the condition, so the search still moves on to the next
    // file.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::optional<DWORD> owner = TemporaryOwner(found.cFileName);
    // The wildcard search is looser than the name form, so the parsed owner decides. Our own id is
    // passed over because those files may be in use.
    if (owner && *owner != GetCurrentProcessId() && ProcessEnded(*owner)) {
      stale.emplace_back(found.cFileName);
    }
  } while (FindNextFileW(search, &found) != 0);
  // A folder that cannot be read to its end loses none.
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  // Closing the search may change the last error, which is why it was read before this.
  FindClose(search);
  if (!complete) return false;
  // Names are gathered first and deleted only now, so an incomplete search deletes nothing.
  for (const std::wstring& name : stale) DeleteFileW(JoinWindowsPath(directory, name).c_str());
  return !stale.empty();
}

HANDLE Win32TemporaryFiles::Make(const std::wstring& directory, std::wstring& path,
                                 std::string& leaf) {
  // A name already taken is simply drawn again; CREATE_NEW makes the check and the creation
  // one step.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The longest name takes 5 + 10 + 1 + 16 + 4 = 36 characters and a null.
    char name[48];
    std::snprintf(name, sizeof name, ".orb-%lu-%016llx.tmp",
                  static_cast<unsigned long>(GetCurrentProcessId()),
                  static_cast<unsigned long long>(random_()));
    path =
        JoinWindowsPath(directory, std::wstring(name, name + std::char_traits<char>::length(name)));
    // Sharing for deletion lets the file be renamed or deleted while this handle is open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    // Only a taken name is worth another draw; any other failure goes straight to the caller with
    // its last error, path set and leaf untouched.
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
    if (file != INVALID_HANDLE_VALUE) leaf = name;
    return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

}  // namespace orb::win32
