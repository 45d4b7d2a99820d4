#include "hosts/win32/win32_files.h"

#include <algorithm>
#include <utility>

#include "dos/failures.h"
#include "hosts/shared/file_search.h"
#include "hosts/shared/name_rules.h"
#include "hosts/win32/win32_error_map.h"
#include "hosts/win32/win32_text.h"

namespace orb::win32 {

namespace {

// DOS gives handles 0-4 to its standard devices; a program's own files start at 5.
constexpr host::FileHandle kFirstHandle = 5;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attribute bits a DOS find record carries; the rest of Windows' are its own.
constexpr DWORD kDosAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                 FILE_ATTRIBUTE_ARCHIVE;

// A directory as GetFileAttributesW takes it: "" and "X:" are current directories.
std::wstring DirectoryProbe(const std::wstring& directory) {
  if (directory.empty()) return L".";
  if (directory.back() == L':') return directory + L'.';
  return directory;
}

// NTFS logs a folder's entries in its journal itself. A folder's own flush is taken where the
// file system allows it and refused elsewhere (FAT, older Windows), which loses nothing else.
void FlushFolder(const std::wstring& directory) {
  HANDLE folder = CreateFileW(DirectoryProbe(directory).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder != INVALID_HANDLE_VALUE) {
    FlushFileBuffers(folder);
    CloseHandle(folder);
  }
}

bool IsDirectory(const std::wstring& directory) {
  const DWORD attributes = GetFileAttributesW(DirectoryProbe(directory).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether drive `drive` (0 = A) has a root: asked of the root itself, not of GetLogicalDrives,
// whose list is the mount manager's and may lag behind a drive mapped since it started.
bool DriveExists(int drive) {
  if (drive < 0 || drive >= 26) return false;
  const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive), L':', L'\\', L'\0'};
  const UINT type = GetDriveTypeW(root);
  return type != DRIVE_NO_ROOT_DIR && type != DRIVE_UNKNOWN;
}

std::optional<Win32FileId> IdOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information) == 0) return std::nullopt;
  return Win32FileId{information.dwVolumeSerialNumber,
                     (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::optional<Win32FileId> IdOfPath(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<Win32FileId> id = IdOfHandle(handle);
  CloseHandle(handle);
  return id;
}

// An entry that a wildcard name matched.
struct Listed {
  std::wstring name;  // as the directory holds it
  std::string dos_name;
  DWORD attributes = 0;
};

// The entries of a directory whose names match an 8.3 pattern, in byte order of their DOS
// names; only those are kept, however large the directory. A name is matched in its code page
// 437 form; one that has none matches no pattern. Windows' own wildcards are not used: its "*.?"
// and "*.???" match other names than DOS's.
host::DosResult<std::vector<Listed>> ListMatching(const std::wstring& directory,
                                                  std::string_view pattern) {
  host::DosResult<std::vector<Listed>> result;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(JoinWindowsPath(directory, L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
      result.error = DosErrorFromWin32(error, true);
    }
    return result;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::optional<std::string> dos_name = DosFromWide(name);
    if (dos_name && dos::Matches83(pattern, *dos_name)) {
      result.value.push_back({std::wstring(name), *dos_name, found.dwFileAttributes});
    }
  } while (FindNextFileW(search, &found) != 0);
  // A folder that fails to be read to its end is a failure: never taken for a shorter folder.
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) result.error = DosErrorFromWin32(error);
  std::sort(result.value.begin(), result.value.end(),
            [](const Listed& a, const Listed& b) { return a.dos_name < b.dos_name; });
  return result;
}

// Hidden and system files are what DOS leaves out of a search for ordinary files.
bool IsHidden(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

bool IsOrdinaryFile(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
         !IsHidden(attributes);
}

std::uint8_t DosAttributeByte(DWORD attributes) {
  return static_cast<std::uint8_t>(attributes & kDosAttributes);
}

// An entry as a search sees it.
hosts::SearchEntry Described(std::optional<std::string> dos_name, DWORD attributes) {
  return {std::move(dos_name), DosAttributeByte(attributes),
          (attributes & FILE_ATTRIBUTE_DEVICE) != 0,
          (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0};
}

// The entries of `directory` that a search's pattern matches.
hosts::SearchListing MatchingIn(const std::wstring& directory) {
  return hosts::ListingOf<Listed>(
      [&directory](std::string_view pattern) { return ListMatching(directory, pattern); },
      [](const Listed& found) {
        return std::optional(Described(found.dos_name, found.attributes));
      });
}

// A disk that fills up takes part of a write before it refuses the rest. That part goes again,
// so a log never keeps half a line; only when nobody has written behind it since.
void TakeBack(HANDLE handle, LONGLONG start, std::size_t written) {
  LARGE_INTEGER size{};
  if (start < 0 || GetFileSizeEx(handle, &size) == 0) return;
  if (size.QuadPart != start + static_cast<LONGLONG>(written)) return;
  LARGE_INTEGER position{};
  position.QuadPart = start;
  if (SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) != 0) SetEndOfFile(handle);
}

}  // namespace

struct Win32Files::Entry {
  DWORD attributes = 0;

  static std::optional<Entry> Of(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return Entry{attributes};
  }
  bool directory() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  // DOS read-only; checked by us, since Windows programs run with rights that may write anyway
  // (wine as root does).
  bool read_only() const { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }
  bool special() const { return (attributes & FILE_ATTRIBUTE_DEVICE) != 0; }
  bool hidden() const { return IsHidden(attributes); }
};

struct Win32Files::Resolved {
  dos::DosName name;
  std::wstring directory;      // holds the last component: "" or "X:" for a current directory
  std::wstring leaf;           // the last component as given; "" for none
  std::optional<Entry> entry;  // the last component's entry, when it exists

  std::wstring Path() const {
    if (leaf.empty()) return DirectoryProbe(directory);
    return JoinWindowsPath(directory, leaf);
  }
};

Win32Files::Win32Files(FileRemover remove_file) : remove_file_(remove_file) {
  wchar_t directory[MAX_PATH + 1] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, directory);
  if (length >= 2 && length <= MAX_PATH && directory[1] == L':') {
    const wchar_t letter = static_cast<wchar_t>(directory[0] & ~wchar_t{0x20});
    if (letter >= L'A' && letter <= L'Z') process_drive_ = letter - L'A';
  }
  current_drive_ = process_drive_;
}

Win32Files::~Win32Files() {
  for (const auto& [handle, file] : open_files_) CloseHandle(file.handle);
}

host::DosResult<Win32Files::Resolved> Win32Files::Resolve(std::string_view dos_name) const {
  // Every call on a name starts here: an answer the system gave to an earlier call is not its.
  ForgetSystemError();
  host::DosResult<Resolved> result;
  const std::optional<std::string_view> in_program_folder = ProgramFolderRest(dos_name);
  host::DosResult<dos::DosName> parsed = dos::ParseDosName(in_program_folder.value_or(dos_name));
  if (!parsed.ok()) {
    result.error = parsed.error;
    return result;
  }
  Resolved& resolved = result.value;
  resolved.name = std::move(parsed.value);
  int drive = current_drive_;
  if (in_program_folder) {
    resolved.directory = pinned_directory_;
  } else if (resolved.name.drive) {
    drive = *resolved.name.drive - 'A';
    if (!DriveExists(drive)) {
      result.error = dos::PATH_NOT_FOUND;
      return result;
    }
  }
  // "X:" names the current directory of drive X, as in DOS; the process's own drive needs none.
  if (!in_program_folder && (resolved.name.drive || drive != process_drive_)) {
    resolved.directory = {static_cast<wchar_t>(L'A' + drive), L':'};
  }
  if (resolved.name.rooted) resolved.directory += L'\\';
  const std::vector<std::string>& components = resolved.name.components;
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    // DOS has no wildcards in directory names.
    if (dos::HasWildcards(components[i])) {
      result.error = dos::PATH_NOT_FOUND;
      return result;
    }
    resolved.directory = JoinWindowsPath(resolved.directory, WideFromDos(components[i]));
  }
  if (!IsDirectory(resolved.directory)) {
    result.error = dos::PATH_NOT_FOUND;
    return result;
  }
  if (components.empty()) {
    resolved.entry = Entry::Of(DirectoryProbe(resolved.directory));
    return result;
  }
  resolved.leaf = WideFromDos(components.back());
  if (!dos::HasWildcards(components.back())) resolved.entry = Entry::Of(resolved.Path());
  return result;
}

std::optional<std::string_view> Win32Files::ProgramFolderRest(std::string_view dos_name) const {
  if (pinned_directory_.empty()) return std::nullopt;
  return dos::NameInFolder(dos_name, pinned_dos_);
}

bool Win32Files::InProgramFolder(std::string_view dos_name) {
  return ProgramFolderRest(dos_name).has_value();
}

void Win32Files::PinProgramFolder(const std::wstring& windows_directory) {
  pinned_directory_.clear();
  pinned_dos_.clear();
  std::wstring folder = windows_directory;
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (folder.size() < 3 || folder[1] != L':' || (folder[2] != L'\\' && folder[2] != L'/')) return;
  pinned_directory_ = folder;
  // Compared in the DOS form that the program's own path reaches the system in.
  pinned_dos_ = DosFromWide(folder, kNoDosSymbol);
  if (pinned_dos_.back() != '\\') pinned_dos_ += '\\';
}

host::DosResult<Win32Files::Resolved> Win32Files::ResolveFile(std::string_view dos_name,
                                                              host::DosError wildcard_error) const {
  host::DosResult<Resolved> result = Resolve(dos_name);
  if (!result.ok()) return result;
  result.error = hosts::OneFileError(result.value.name, result.value.leaf.empty(), wildcard_error);
  return result;
}

host::DosResult<host::FileHandle> Win32Files::Open(const std::wstring& path, DWORD access,
                                                   DWORD disposition, bool append) {
  HANDLE handle = CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // The directory was found while resolving; when a new file cannot be made, it is gone.
    return {host::kNoHandle, DosErrorFromWin32(GetLastError(), disposition != OPEN_EXISTING)};
  }
  return Adopt(handle, append);
}

host::DosResult<host::FileHandle> Win32Files::Adopt(HANDLE handle, bool append) {
  // A console, a printer, a pipe: never a file of ours.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return {host::kNoHandle, dos::PATH_FILE_ACCESS_ERROR};
  }
  const std::optional<Win32FileId> id = IdOfHandle(handle);
  if (!id) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return {host::kNoHandle, DosErrorFromWin32(error)};
  }
  host::FileHandle number = kFirstHandle;
  while (open_files_.contains(number)) ++number;
  open_files_[number] = {handle, *id, append};
  return {number, host::kOk};
}

bool Win32Files::IsOpen(const Win32FileId& id) const {
  return std::any_of(open_files_.begin(), open_files_.end(),
                     [&](const auto& open_file) { return open_file.second.id == id; });
}

host::DosResult<host::FileHandle> Win32Files::OpenRead(std::string_view dos_name) {
  const host::DosResult<Resolved> resolved = ResolveFile(dos_name, dos::FILE_NOT_FOUND);
  if (!resolved.ok()) return {host::kNoHandle, resolved.error};
  if (!resolved.value.entry) return {host::kNoHandle, dos::FILE_NOT_FOUND};
  const Entry& entry = *resolved.value.entry;
  if (entry.directory() || entry.special()) return {host::kNoHandle, dos::PATH_FILE_ACCESS_ERROR};
  return Open(resolved.value.Path(), GENERIC_READ, OPEN_EXISTING, false);
}

host::DosResult<host::FileHandle> Win32Files::OpenForWriting(std::string_view dos_name,
                                                             DWORD access, bool append) {
  const host::DosResult<Resolved> resolved = ResolveFile(dos_name, dos::BAD_FILE_NAME);
  if (!resolved.ok()) return {host::kNoHandle, resolved.error};
  const std::optional<Entry>& entry = resolved.value.entry;
  if (entry && (entry->directory() || entry->read_only() || entry->special())) {
    return {host::kNoHandle, dos::PATH_FILE_ACCESS_ERROR};
  }
  // OPEN_ALWAYS, and a truncation of our own for Create: CREATE_ALWAYS refuses a hidden file.
  host::DosResult<host::FileHandle> opened =
      Open(resolved.value.Path(), access, OPEN_ALWAYS, append);
  if (opened.ok() && !append && SetEndOfFile(open_files_.at(opened.value).handle) == 0) {
    const DWORD error = GetLastError();
    Close(opened.value);
    return {host::kNoHandle, DosErrorFromWin32(error)};
  }
  return opened;
}

host::DosResult<host::FileHandle> Win32Files::Create(std::string_view dos_name) {
  return OpenForWriting(dos_name, GENERIC_READ | GENERIC_WRITE, false);
}

host::DosResult<host::FileHandle> Win32Files::OpenAppend(std::string_view dos_name) {
  return OpenForWriting(dos_name, GENERIC_WRITE, true);
}

host::DosResult<host::FileHandle> Win32Files::CreateTemporary(std::string_view dos_target,
                                                              std::string& dos_name) {
  const host::DosResult<Resolved> resolved = ResolveFile(dos_target, dos::BAD_FILE_NAME);
  if (!resolved.ok()) return {host::kNoHandle, resolved.error};
  const std::wstring& directory = resolved.value.directory;
  Win32TemporaryFiles::RemoveStale(directory);
  ending_events_.Hold();
  std::wstring path;
  std::string leaf;
  HANDLE handle = temporary_maker_.Make(directory, path, leaf);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    ending_events_.Release();
    // Every name drawn was taken.
    if (error == ERROR_FILE_EXISTS) return {host::kNoHandle, dos::PATH_FILE_ACCESS_ERROR};
    return {host::kNoHandle, DosErrorFromWin32(error, true)};
  }
  host::DosResult<host::FileHandle> opened = Adopt(handle, false);
  if (!opened.ok()) {
    DeleteFileW(path.c_str());
    ending_events_.Release();
    return opened;
  }
  dos_name = std::string(dos::DirectoryPart(dos_target)) + leaf;
  temporaries_[dos_name] = {path, open_files_.at(opened.value).id};
  return opened;
}

host::DosResult<std::size_t> Win32Files::Read(host::FileHandle file, std::span<char> buffer) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return {0, dos::BAD_FILE_NUMBER};
  DWORD count = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
  if (ReadFile(open_file->second.handle, buffer.data(), wanted, &count, nullptr) == 0) {
    return {0, DosErrorFromWin32(GetLastError())};
  }
  return {count, host::kOk};
}

std::optional<host::DateTime> Win32Files::ModificationDate(host::FileHandle file) {
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return std::nullopt;
  FILETIME written{};
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  if (GetFileTime(open_file->second.handle, nullptr, nullptr, &written) == 0 ||
      FileTimeToSystemTime(&written, &universal) == 0 ||
      SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) == 0) {
    return std::nullopt;
  }
  return host::DateTime{local.wYear,
                        local.wMonth,
                        local.wDay,
                        local.wHour,
                        local.wMinute,
                        local.wSecond,
                        local.wMilliseconds / 10};
}

host::DosError Win32Files::Write(host::FileHandle file, std::string_view bytes) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return dos::BAD_FILE_NUMBER;
  HANDLE handle = open_file->second.handle;
  LARGE_INTEGER start{};
  // Appending: after the last byte, whoever else has written meanwhile.
  if (SetFilePointerEx(handle, LARGE_INTEGER{}, &start,
                       open_file->second.append ? FILE_END : FILE_CURRENT) == 0) {
    return DosErrorFromWin32(GetLastError());
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD count = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (WriteFile(handle, bytes.data() + done, wanted, &count, nullptr) != 0 && count > 0) {
      done += count;
      continue;
    }
    // A count of 0 is the disk taking nothing and saying nothing: no room.
    const DWORD error = GetLastError();
    const host::DosError failure =
        count == 0 && error == ERROR_SUCCESS ? dos::DISK_FULL : DosErrorFromWin32(error);
    if (done > 0) TakeBack(handle, start.QuadPart, done);
    return failure == host::kOk ? dos::DISK_FULL : failure;
  }
  return host::kOk;
}

host::DosError Win32Files::Commit(host::FileHandle file) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return dos::BAD_FILE_NUMBER;
  if (FlushFileBuffers(open_file->second.handle) == 0) return DosErrorFromWin32(GetLastError());
  return host::kOk;
}

host::DosError Win32Files::MakeDurable(std::string_view dos_name) {
  ForgetSystemError();
  const host::DosResult<Resolved> resolved = ResolveFile(dos_name, dos::FILE_NOT_FOUND);
  if (!resolved.ok()) return resolved.error;
  if (!resolved.value.entry) return dos::FILE_NOT_FOUND;
  const Entry& entry = *resolved.value.entry;
  if (entry.directory() || entry.special()) return dos::PATH_FILE_ACCESS_ERROR;
  // FlushFileBuffers takes only a handle that may write; nothing is written through it.
  HANDLE handle = CreateFileW(resolved.value.Path().c_str(), GENERIC_WRITE, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return DosErrorFromWin32(GetLastError());
  const bool flushed = FlushFileBuffers(handle) != 0;
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (!flushed) return DosErrorFromWin32(error);
  FlushFolder(resolved.value.directory);
  return host::kOk;
}

host::DosError Win32Files::MakeFolderDurable(std::string_view dos_directory) {
  ForgetSystemError();
  // A name in the folder resolves the folder itself; the name need not exist.
  const host::DosResult<Resolved> resolved =
      ResolveFile(std::string(dos_directory) + "X", dos::BAD_FILE_NAME);
  if (!resolved.ok()) return resolved.error;
  FlushFolder(resolved.value.directory);
  return host::kOk;
}

host::DosError Win32Files::CheckCanCreateIn(std::string_view dos_directory) {
  ForgetSystemError();
  const host::DosResult<Resolved> resolved =
      ResolveFile(std::string(dos_directory) + "X", dos::BAD_FILE_NAME);
  if (!resolved.ok()) return resolved.error;
  const std::wstring probe = JoinWindowsPath(
      resolved.value.directory, L".orb-check-" + std::to_wstring(GetCurrentProcessId()) + L".tmp");
  HANDLE handle = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return DosErrorFromWin32(GetLastError(), true);
  CloseHandle(handle);
  return host::kOk;
}

host::DosResult<std::optional<host::FileHandle>> Win32Files::TakeLock(std::string_view dos_name,
                                                                      int wait_milliseconds) {
  ForgetSystemError();
  const host::DosResult<host::FileHandle> opened =
      OpenForWriting(dos_name, GENERIC_READ | GENERIC_WRITE, true);
  if (!opened.ok()) return {std::nullopt, opened.error};
  const HANDLE handle = open_files_.at(opened.value).handle;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(wait_milliseconds);
  for (;;) {
    // The first byte stands for the whole hand-off; Windows lets the lock go with the process.
    OVERLAPPED at{};
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) !=
        0) {
      return {opened.value, host::kOk};
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      Close(opened.value);
      return {std::nullopt, DosErrorFromWin32(error)};
    }
    if (GetTickCount64() >= deadline) {
      Close(opened.value);
      return {std::nullopt, host::kOk};
    }
    Sleep(20);
  }
}

host::DosError Win32Files::Close(host::FileHandle file) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return dos::BAD_FILE_NUMBER;
  HANDLE handle = open_file->second.handle;
  open_files_.erase(open_file);
  if (CloseHandle(handle) == 0) return DosErrorFromWin32(GetLastError());
  return host::kOk;
}

host::DosError Win32Files::DeleteEntry(const std::wstring& path, const Entry& entry) {
  if (entry.directory() || entry.read_only() || entry.special()) return dos::PATH_FILE_ACCESS_ERROR;
  const std::optional<Win32FileId> id = IdOfPath(path);
  // Our files are open with sharing for deletion; DOS refuses to delete an open file.
  if (id && IsOpen(*id)) return dos::FILE_ALREADY_OPEN;
  if (remove_file_(path.c_str()) == 0) return DosErrorFromWin32(GetLastError());
  if (id && ForgetTemporary(*id)) ending_events_.Release();
  return host::kOk;
}

host::DosError Win32Files::Delete(std::string_view dos_pattern) {
  const host::DosResult<Resolved> resolved = Resolve(dos_pattern);
  const Resolved& target = resolved.value;
  const hosts::Deletion deletion =
      hosts::DeletionOf(resolved.error, target.name, target.leaf.empty(), target.entry.has_value());
  if (deletion.refused != host::kOk) return deletion.refused;
  if (!deletion.pattern) {
    const std::wstring path = target.Path();
    if (target.entry->hidden()) {
      const std::optional<Win32FileId> id = IdOfPath(path);
      const bool ours = id && std::any_of(temporaries_.begin(), temporaries_.end(),
                                          [&](const auto& t) { return t.second.id == *id; });
      if (!ours) return dos::FILE_NOT_FOUND;
    }
    return DeleteEntry(path, *target.entry);
  }
  const host::DosResult<std::vector<Listed>> listed =
      ListMatching(target.directory, target.name.components.back());
  if (!listed.ok()) return listed.error == dos::PATH_NOT_FOUND ? dos::FILE_NOT_FOUND : listed.error;
  bool matched = false;
  for (const Listed& found : listed.value) {
    if (!IsOrdinaryFile(found.attributes)) continue;
    matched = true;
    // DOS stops at the first file it may not delete; the ones before it are gone already.
    const host::DosError error =
        DeleteEntry(JoinWindowsPath(target.directory, found.name), Entry{found.attributes});
    if (error != host::kOk) return error;
  }
  return matched ? host::kOk : dos::FILE_NOT_FOUND;
}

host::DosError Win32Files::Rename(std::string_view from, std::string_view to) {
  std::wstring source_path;
  bool temporary = false;
  if (const Temporary* made = FindTemporary(from)) {
    source_path = made->path;
    temporary = true;
  } else {
    const host::DosResult<Resolved> source = ResolveFile(from, dos::FILE_NOT_FOUND);
    if (!source.ok()) return source.error;
    if (!source.value.entry) return dos::FILE_NOT_FOUND;
    source_path = source.value.Path();
  }
  const host::DosResult<Resolved> target = ResolveFile(to, dos::BAD_FILE_NAME);
  if (!target.ok()) return target.error;
  const std::optional<Entry>& replaced = target.value.entry;
  if (replaced && (replaced->directory() || replaced->read_only() || replaced->special())) {
    return dos::PATH_FILE_ACCESS_ERROR;
  }
  const std::optional<Win32FileId> source_id = IdOfPath(source_path);
  // Under its new name a save's file is an ordinary one.
  if (temporary) {
    const DWORD attributes = GetFileAttributesW(source_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      SetFileAttributesW(source_path.c_str(),
                         (attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN}) | FILE_ATTRIBUTE_ARCHIVE);
    }
  }
  if (MoveFileExW(source_path.c_str(), target.value.Path().c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    const DWORD error = GetLastError();
    if (temporary) {
      SetFileAttributesW(source_path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    }
    return DosErrorFromWin32(error);
  }
  if (source_id && ForgetTemporary(*source_id)) ending_events_.Release();
  return host::kOk;
}

host::DosError Win32Files::MakeDirectory(std::string_view dos_name) {
  const host::DosResult<Resolved> resolved = ResolveFile(dos_name, dos::BAD_FILE_NAME);
  if (!resolved.ok()) return resolved.error;
  if (resolved.value.entry) return dos::PATH_FILE_ACCESS_ERROR;
  if (CreateDirectoryW(resolved.value.Path().c_str(), nullptr) == 0) {
    return DosErrorFromWin32(GetLastError(), true);
  }
  return host::kOk;
}

host::DosResult<std::uint8_t> Win32Files::FindFirst(std::string_view dos_pattern,
                                                    std::uint8_t attributes) {
  const host::DosResult<Resolved> resolved = Resolve(dos_pattern);
  const Resolved& target = resolved.value;
  std::optional<hosts::SearchEntry> entry;
  if (target.entry) entry = Described(std::nullopt, target.entry->attributes);
  return hosts::FindFirstIn({resolved.error, target.name, entry, MatchingIn(target.directory)},
                            attributes);
}

host::DosResult<std::vector<host::FoundFile>> Win32Files::FindFiles(std::string_view dos_pattern) {
  const host::DosResult<Resolved> resolved = Resolve(dos_pattern);
  const Resolved& target = resolved.value;
  std::optional<hosts::SearchEntry> entry;
  if (resolved.ok() && target.entry && IsOrdinaryFile(target.entry->attributes)) {
    // The name as the directory holds it.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(target.Path().c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      entry = Described(DosFromWide(found.cFileName), found.dwFileAttributes);
    }
  }
  return hosts::FindFilesIn({resolved.error, target.name, entry, MatchingIn(target.directory)});
}

int Win32Files::CurrentDrive() {
  return current_drive_;
}

void Win32Files::SelectDrive(int drive) {
  if (DriveExists(drive)) {
    current_drive_ = drive;
  }
}

host::DosResult<std::wstring> Win32Files::WindowsPath(std::string_view dos_name) {
  const host::DosResult<Resolved> resolved = Resolve(dos_name);
  if (!resolved.ok()) return {{}, resolved.error};
  std::wstring path = resolved.value.Path();
  if (resolved.value.name.trailing_separator && path.back() != L'\\') path += L'\\';
  return {path, host::kOk};
}

host::DosResult<std::string> Win32Files::HostPath(std::string_view dos_name) {
  const host::DosResult<std::wstring> path = WindowsPath(dos_name);
  if (!path.ok()) return {{}, path.error};
  return {Utf8FromWide(path.value), host::kOk};
}

host::FailedFile Win32Files::DescribeFailure(std::string_view dos_name) {
  host::FailedFile failed;
  // The answer first: resolving the name is a call of its own.
  if (const std::uint32_t code = LastSystemError(); code != 0) {
    const std::wstring answer = SystemAnswer(code);
    if (!answer.empty()) failed.answer = Utf8FromWide(answer);
  }
  const host::DosResult<std::wstring> path = WindowsPath(dos_name);
  if (!path.ok()) return failed;
  const DWORD needed = GetFullPathNameW(path.value.c_str(), 0, nullptr, nullptr);
  std::wstring whole(needed, L'\0');
  const DWORD written =
      needed > 0 ? GetFullPathNameW(path.value.c_str(), needed, whole.data(), nullptr) : 0;
  whole.resize(written > 0 && written < needed ? written : 0);
  failed.host_path = Utf8FromWide(whole.empty() ? path.value : whole);
  return failed;
}

const Win32Files::Temporary* Win32Files::FindTemporary(std::string_view dos_name) const {
  const auto found = temporaries_.find(dos_name);
  return found == temporaries_.end() ? nullptr : &found->second;
}

bool Win32Files::ForgetTemporary(const Win32FileId& id) {
  return std::erase_if(temporaries_, [&](const auto& t) { return t.second.id == id; }) > 0;
}

// Delete knows the temporaries this object made, hidden as they are.
void Win32Files::RemoveStaleTemporaries(std::string_view dos_directory) {
  // Any name in the folder resolves its folder parts; the wildcard keeps it from being a file.
  const host::DosResult<Resolved> resolved = Resolve(std::string(dos_directory) + "*");
  if (!resolved.ok()) return;
  Win32TemporaryFiles::RemoveStale(resolved.value.directory);
}

host::DosError Win32Files::RemoveTemporary(std::string_view dos_name) {
  host::DosError error = dos::FILE_NOT_FOUND;
  if (const Temporary* made = FindTemporary(dos_name)) {
    const std::wstring path = made->path;
    const std::optional<Entry> entry = Entry::Of(path);
    if (entry) error = DeleteEntry(path, *entry);
  } else {
    error = Delete(dos_name);
  }
  // Removed or not, the save is over; the program must not stay deaf to the ending events.
  ending_events_.Release();
  return error;
}

}  // namespace orb::win32
