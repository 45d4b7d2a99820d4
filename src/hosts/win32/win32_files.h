// DOS file services on Windows: a DOS name is the Windows path of the same spelling ("D:\X" is
// drive D's folder X), each byte of it the code page 437 character it stands for. Windows looks
// names up ignoring case itself.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "host/host.h"
#include "hosts/win32/ending_events.h"
#include "hosts/win32/win32_temporary_files.h"
#include "hosts/win32/windows_api.h"

namespace orb::win32 {

// Which file a handle or a path is: the volume's serial number and the file's index on it.
struct Win32FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  auto operator<=>(const Win32FileId&) const = default;
};

class Win32Files final : public host::FileServices {
 public:
  // What takes a deleted file off its directory: DeleteFileW, or in a test one that removes
  // read-only files too, as a POSIX system's unlink does, to see that refusing those is ours.
  using FileRemover = BOOL(WINAPI*)(LPCWSTR path);

  // The current drive is the one of the current directory.
  explicit Win32Files(FileRemover remove_file = DeleteFileW);
  ~Win32Files() override;
  Win32Files(const Win32Files&) = delete;
  Win32Files& operator=(const Win32Files&) = delete;

  host::DosResult<host::FileHandle> OpenRead(std::string_view dos_name) override;
  host::DosResult<host::FileHandle> Create(std::string_view dos_name) override;
  host::DosResult<host::FileHandle> OpenAppend(std::string_view dos_name) override;
  host::DosResult<host::FileHandle> CreateTemporary(std::string_view dos_target,
                                                    std::string& dos_name) override;
  host::DosError RemoveTemporary(std::string_view dos_name) override;
  void RemoveStaleTemporaries(std::string_view dos_directory) override;
  host::DosResult<std::size_t> Read(host::FileHandle file, std::span<char> buffer) override;
  // The handle's last write time (GetFileTime) as the local time of that date
  // (SystemTimeToTzSpecificLocalTime, summer time as it was then).
  std::optional<host::DateTime> ModificationDate(host::FileHandle file) override;
  host::DosError Write(host::FileHandle file, std::string_view bytes) override;
  host::DosError Commit(host::FileHandle file) override;
  host::DosError MakeDurable(std::string_view dos_name) override;
  host::DosError MakeFolderDurable(std::string_view dos_directory) override;
  // Makes a hidden file in the folder that goes again when it is closed: only a file made tells
  // what the folder's rights allow.
  host::DosError CheckCanCreateIn(std::string_view dos_directory) override;
  host::DosResult<std::optional<host::FileHandle>> TakeLock(std::string_view dos_name,
                                                            int wait_milliseconds) override;
  host::DosError Close(host::FileHandle file) override;
  host::DosError Delete(std::string_view dos_pattern) override;
  host::DosError Rename(std::string_view from, std::string_view to) override;
  host::DosError MakeDirectory(std::string_view dos_name) override;
  host::DosResult<std::uint8_t> FindFirst(std::string_view dos_pattern,
                                          std::uint8_t attributes) override;
  host::DosResult<std::vector<host::FoundFile>> FindFiles(std::string_view dos_pattern) override;
  int CurrentDrive() override;
  void SelectDrive(int drive) override;
  // The Windows path, in UTF-8.
  host::DosResult<std::string> HostPath(std::string_view dos_name) override;
  host::FailedFile DescribeFailure(std::string_view dos_name) override;

  // The Windows path that a DOS name stands for.
  host::DosResult<std::wstring> WindowsPath(std::string_view dos_name);

  // Names under the program's own folder (a full Windows path from a drive's root), as its
  // DOS form spells it, stand for that folder: its path may hold any character Windows allows
  // and be of any length; only the part after the folder must be a DOS name.
  void PinProgramFolder(const std::wstring& windows_directory);
  bool InProgramFolder(std::string_view dos_name) override;

 private:
  struct OpenFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    Win32FileId id;
    bool append = false;
  };
  struct Entry;     // what Windows says about a directory entry
  struct Resolved;  // a DOS name turned into a Windows path
  struct Temporary {
    std::wstring path;
    Win32FileId id;
  };

  host::DosResult<Resolved> Resolve(std::string_view dos_name) const;
  // Resolves a name that must stand for a file: no trailing separator, not a root, and no
  // wildcards (those fail with `wildcard_error`).
  host::DosResult<Resolved> ResolveFile(std::string_view dos_name,
                                        host::DosError wildcard_error) const;
  host::DosResult<host::FileHandle> OpenForWriting(std::string_view dos_name, DWORD access,
                                                   bool append);
  host::DosResult<host::FileHandle> Open(const std::wstring& path, DWORD access, DWORD disposition,
                                         bool append);
  host::DosResult<host::FileHandle> Adopt(HANDLE handle, bool append);
  host::DosError DeleteEntry(const std::wstring& path, const Entry& entry);
  bool IsOpen(const Win32FileId& id) const;
  const Temporary* FindTemporary(std::string_view dos_name) const;
  bool ForgetTemporary(const Win32FileId& id);

  std::optional<std::string_view> ProgramFolderRest(std::string_view dos_name) const;

  std::wstring pinned_directory_;  // the program folder's Windows path
  std::string pinned_dos_;         // its DOS form, with a "\" after it
  FileRemover remove_file_;
  int current_drive_ = 2;
  // The drive of the process's current directory: names without a drive on it need no prefix.
  int process_drive_ = 2;
  std::map<host::FileHandle, OpenFile> open_files_;
  Win32TemporaryFiles temporary_maker_;
  // The hidden files of saves, made by CreateTemporary: hidden, yet their owner may delete them
  // by name.
  std::map<std::string, Temporary, std::less<>> temporaries_;
  EndingEventGuard ending_events_;
};

}  // namespace orb::win32
