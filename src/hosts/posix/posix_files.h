// DOS file services on a POSIX host: the file operations and the handle table over the name
// resolver, which turns each DOS name into a host path.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/drive_table.h"
#include "host/host.h"
#include "hosts/posix/name_resolver.h"
#include "hosts/posix/signal_guard.h"
#include "hosts/posix/temporary_files.h"

namespace orb::posix {

class PosixFiles final : public host::FileServices {
 public:
  explicit PosixFiles(dos::DriveTable drives);
  ~PosixFiles() override;
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  host::DosResult<host::FileHandle> OpenRead(std::string_view dos_name) override;
  host::DosResult<host::FileHandle> Create(std::string_view dos_name) override;
  host::DosResult<host::FileHandle> OpenAppend(std::string_view dos_name) override;
  host::DosResult<host::FileHandle> CreateTemporary(std::string_view dos_target,
                                                    std::string& dos_name) override;
  host::DosError RemoveTemporary(std::string_view dos_name) override;
  void RemoveStaleTemporaries(std::string_view dos_directory) override;
  host::DosResult<std::size_t> Read(host::FileHandle file, std::span<char> buffer) override;
  // The file's st_mtim, by fstat of its descriptor, as a local time.
  std::optional<host::DateTime> ModificationDate(host::FileHandle file) override;
  host::DosError Write(host::FileHandle file, std::string_view bytes) override;
  host::DosError Commit(host::FileHandle file) override;
  host::DosError MakeDurable(std::string_view dos_name) override;
  host::DosError MakeFolderDurable(std::string_view dos_directory) override;
  // Asks the system whether this user may make files in the folder; a folder of the system's
  // programs (/usr/bin and its kin) is refused whoever asks, root too.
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
  host::DosResult<std::string> HostPath(std::string_view dos_name) override;

  // Names under the program's own folder, as its host path spells it in DOS form, stand for
  // that folder exactly: no other folder that a case-insensitive lookup might find on the way
  // (one planted beside it, or one whose parent may not be listed) ever takes its place.
  // The folder's DOS form may hold any character and be of any length: a name in it is taken
  // whole, and only its part after the folder must be a DOS name.
  void PinProgramFolder(const std::string& host_directory);
  bool InProgramFolder(std::string_view dos_name) override;
  host::FailedFile DescribeFailure(std::string_view dos_name) override;

 private:
  struct OpenFile {
    int fd = -1;
    FileId id;
  };
  using Entry = HostEntry;
  using Resolved = ResolvedName;

  // Creates the file when it is missing; a directory or a read-only file is refused (75).
  host::DosResult<host::FileHandle> OpenForWriting(std::string_view dos_name, int flags);
  host::DosResult<host::FileHandle> Open(const NameAt& name, int flags);
  host::DosResult<host::FileHandle> Adopt(int fd);
  // Deletes the file at `place`, whose folder's stamp before is `stamp`; `stamp` is then the one
  // after.
  host::DosError DeleteEntry(const FilePlace& place, const Entry& entry, DirectoryStamp& stamp);
  bool IsOpen(const FileId& id) const;

  NameResolver resolver_;
  std::map<host::FileHandle, OpenFile> open_files_;
  // The hidden files of saves, made by CreateTemporary.
  TemporaryFiles temporaries_;
  // The signals that end a program from outside wait from the creation of a temporary file until
  // it is renamed or removed, so that a save is never cut off with its hidden file left behind.
  EndingSignalGuard ending_signals_;
};

}  // namespace orb::posix
