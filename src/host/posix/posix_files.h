// DOS file services on a POSIX host: each DOS name is resolved through the drive table, one
// component at a time, exactly first and then ignoring case.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dos/drive_table.h"
#include "host/host.h"
#include "host/posix/directory_listings.h"
#include "host/posix/signal_guard.h"
#include "host/posix/temporary_files.h"

namespace orb::platform {

class PosixFiles final : public FileServices {
 public:
  explicit PosixFiles(DriveTable drives);
  ~PosixFiles() override;
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  DosResult<FileHandle> OpenRead(std::string_view dos_name) override;
  DosResult<FileHandle> Create(std::string_view dos_name) override;
  DosResult<FileHandle> OpenAppend(std::string_view dos_name) override;
  DosResult<FileHandle> CreateTemporary(std::string_view dos_target,
                                        std::string& dos_name) override;
  DosError RemoveTemporary(std::string_view dos_name) override;
  DosResult<std::size_t> Read(FileHandle file, std::span<char> buffer) override;
  DosError Write(FileHandle file, std::string_view bytes) override;
  DosError Commit(FileHandle file) override;
  DosError Close(FileHandle file) override;
  DosError Delete(std::string_view dos_pattern) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError MakeDirectory(std::string_view dos_name) override;
  DosResult<std::uint8_t> FindFirst(std::string_view dos_pattern, std::uint8_t attributes) override;
  DosResult<std::vector<FoundFile>> FindFiles(std::string_view dos_pattern) override;
  int CurrentDrive() override;
  void SelectDrive(int drive) override;
  DosResult<std::string> HostPath(std::string_view dos_name) override;

  // Names under the program's own folder, as its host path spells it in DOS form, stand for
  // that folder exactly: no other folder that a case-insensitive lookup might find on the way
  // (one planted beside it, or one whose parent may not be listed) ever takes its place.
  void PinProgramFolder(const std::string& host_directory);

 private:
  struct OpenFile {
    int fd = -1;
    FileId id;
  };
  struct Entry;     // what the host says about a directory entry
  struct Resolved;  // a DOS name turned into a host path

  DosResult<Resolved> Resolve(std::string_view dos_name) const;
  // Resolves a name that must stand for a file: no trailing separator, not a root, and no
  // wildcards (those fail with `wildcard_error`).
  DosResult<Resolved> ResolveFile(std::string_view dos_name, DosError wildcard_error) const;
  // Creates the file when it is missing; a directory or a read-only file is refused (75).
  DosResult<FileHandle> OpenForWriting(std::string_view dos_name, int flags);
  DosResult<FileHandle> Open(const std::string& path, int flags);
  DosResult<FileHandle> Adopt(int fd);
  // Deletes `name` in `directory`, whose stamp before is `stamp`; `stamp` is then the one after.
  DosError DeleteEntry(const std::string& directory, const std::string& name, const Entry& entry,
                       DirectoryStamp& stamp);
  // After a change of our own in `directory`, which stood at `before`: the listings follow it.
  // The folder's stamp after the change.
  DirectoryStamp Follow(const std::string& directory, const DirectoryStamp& before,
                        std::string_view removed, std::string_view added);
  bool IsOpen(const FileId& id) const;

  DriveTable drives_;
  std::string pinned_directory_;                // the program folder's host path
  std::vector<std::string> pinned_components_;  // its parts, from the host root
  // Folders read for case-insensitive lookups; our own changes edit them.
  mutable DirectoryListings listings_;
  std::map<FileHandle, OpenFile> open_files_;
  // The hidden files of saves, made by CreateTemporary.
  TemporaryFiles temporaries_;
  // The signals that end a program from outside wait from the creation of a temporary file until
  // it is renamed or removed, so that a save is never cut off with its hidden file left behind.
  EndingSignalGuard ending_signals_;
};

}  // namespace orb::platform
