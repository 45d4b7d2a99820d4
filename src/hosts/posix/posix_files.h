// DOS file services on a POSIX host: each DOS name is resolved through the drive table, one
// component at a time, exactly first and then ignoring case.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/drive_table.h"
#include "host/host.h"
#include "hosts/posix/directory_listings.h"
#include "hosts/posix/signal_guard.h"
#include "hosts/posix/temporary_files.h"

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
  void RemoveStaleTemporaries(std::string_view dos_directory) override;
  DosResult<std::size_t> Read(FileHandle file, std::span<char> buffer) override;
  DosError Write(FileHandle file, std::string_view bytes) override;
  DosError Commit(FileHandle file) override;
  DosError MakeDurable(std::string_view dos_name) override;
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
  // The folder's DOS form may hold any character and be of any length: a name in it is taken
  // whole, and only its part after the folder must be a DOS name.
  void PinProgramFolder(const std::string& host_directory);
  bool InProgramFolder(std::string_view dos_name) override;
  FailedFile DescribeFailure(std::string_view dos_name) override;

 private:
  struct OpenFile {
    int fd = -1;
    FileId id;
  };
  struct Entry;     // what the host says about a directory entry
  struct Resolved;  // a DOS name turned into a host path
  // A folder that a DOS name's folder parts were resolved to, held open for the later names in
  // it: they are not resolved again part by part while the folder stands where it stood.
  struct HeldFolder {
    std::string start;      // the host folder the lookup started from
    std::string parts;      // the DOS folder parts after it, each ended by a backslash
    std::string path;       // the host path they resolved to
    int fd = -1;            // the folder itself (O_PATH), whatever happens to its path
    struct stat status {};  // the folder as last seen
    // Whether the folder had been still for longer than a tick when last seen: only then does
    // an unchanged state prove that nothing happened to it since.
    bool settled = false;
  };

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
  // The held folder for these parts from `start`, checked by one fstat: still where it was
  // found, with `status` its state now; nullptr when none is held or it has gone.
  HeldFolder* FindHeld(const std::string& start, const std::string& parts,
                       struct stat& status) const;
  // Holds the folder that `parts` from `start` resolved to at `path`; false, and nothing held,
  // when it cannot be opened.
  bool Hold(const std::string& start, const std::string& parts, const std::string& path,
            struct stat& status) const;
  // Lets every held folder go: after our own change that may move a folder.
  void ReleaseHeld() const;
  // The part of a name after the program folder's DOS form and its "\"; nothing when the name
  // does not lie in the folder.
  std::optional<std::string_view> ProgramFolderRest(std::string_view dos_name) const;

  DriveTable drives_;
  std::string pinned_directory_;                // the program folder's host path
  std::string pinned_dos_;                      // its DOS form, with a "\" after it
  std::vector<std::string> pinned_components_;  // its parts, from the host root
  // Folders read for case-insensitive lookups; our own changes edit them.
  mutable DirectoryListings listings_;
  // The few folders that names were last resolved in, the most recently used first.
  mutable std::vector<HeldFolder> held_;
  std::map<FileHandle, OpenFile> open_files_;
  // The hidden files of saves, made by CreateTemporary.
  TemporaryFiles temporaries_;
  // The signals that end a program from outside wait from the creation of a temporary file until
  // it is renamed or removed, so that a save is never cut off with its hidden file left behind.
  EndingSignalGuard ending_signals_;
};

}  // namespace orb::platform
