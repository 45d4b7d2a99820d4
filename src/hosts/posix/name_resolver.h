// DOS names turned into host paths: through the drive table, one component at a time, exactly
// first and then ignoring case; the folders names were found in are held open, and the folders
// read for the case rule are kept as listings.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "dos/drive_table.h"
#include "host/host.h"
#include "hosts/posix/directory_listings.h"
#include "hosts/posix/host_folders.h"

namespace orb::posix {

// A dot file is what a POSIX host hides; "." and ".." are the directory's own links.
bool IsHiddenHostName(std::string_view name);

// What the host says about a directory entry.
struct HostEntry {
  bool directory = false;
  bool regular = false;
  // A FIFO, a socket or a device: never a file of ours, and never opened, since an open of one
  // may wait for good.
  bool special = false;
  // DOS read-only: the owner-write bit is clear. Checked by us, since root writes anyway.
  bool read_only = false;
  FileId id;

  // Follows a symbolic link; a dangling one is described as the link itself.
  static std::optional<HostEntry> Of(const std::string& path) { return At(AT_FDCWD, path.c_str()); }
  // `name` in the folder `directory_fd` stands for, or a path when that is AT_FDCWD.
  static std::optional<HostEntry> At(int directory_fd, const char* name);
  static HostEntry From(const struct stat& status);

  std::uint8_t Attributes(std::string_view name) const;
};

// A DOS name turned into a host path.
struct ResolvedName {
  dos::DosName name;
  std::string directory;  // host directory that holds the last component; "" is current
  std::string leaf;       // host name of the last component, found or as given; "" for none
  std::optional<HostEntry> entry;  // the last component's entry, when it exists
  DirectoryStamp stamp;            // of `directory`, when the last component was looked up
  // `directory` held open, when it is: what is done to the name is done in it.
  std::shared_ptr<const FolderDescriptor> folder;

  int DirectoryFd() const { return folder ? folder->fd() : -1; }
  // The name as the *at calls take it.
  NameAt At() const { return InFolder(directory, folder.get(), leaf); }
  FilePlace Place() const { return {directory, folder, leaf}; }

  std::string Path() const {
    if (leaf.empty()) return directory.empty() ? std::string(".") : directory;
    return Join(directory, leaf);
  }
};

class NameResolver {
 public:
  explicit NameResolver(dos::DriveTable drives);
  ~NameResolver();
  NameResolver(const NameResolver&) = delete;
  NameResolver& operator=(const NameResolver&) = delete;

  host::DosResult<ResolvedName> Resolve(std::string_view dos_name) const;
  // The same for a search, which only reads: right after the name was resolved, with nothing
  // changed by us since, the search is answered from the same look at the folder (a probe's
  // open that failed, then the search that tells a missing file from one that cannot be
  // opened, are one question). A change made by another program within that moment is taken to
  // have come just after both.
  host::DosResult<ResolvedName> ResolveToSearch(std::string_view dos_name) const;
  // Resolves a name that must stand for a file: no trailing separator, not a root, and no
  // wildcards (those fail with `wildcard_error`).
  host::DosResult<ResolvedName> ResolveFile(std::string_view dos_name,
                                            host::DosError wildcard_error) const;

  // After a change of our own in `directory`, which stood at `before`: the listings and the held
  // folder follow it. The folder's stamp after the change.
  DirectoryStamp Follow(const std::string& directory, const DirectoryStamp& before,
                        std::string_view removed, std::string_view added);
  // Drops every listing; for a change of our own whose folder's stamp before it is not known.
  void ForgetListings() {
    listings_.Forget();
    last_.reset();
  }
  // Lets every held folder go: after our own change that may move a folder.
  void ReleaseHeld() const;

  // The drive table; a name resolved before may stand for another file once it changed.
  dos::DriveTable& drives() {
    last_.reset();
    return drives_;
  }

  // See PosixFiles::PinProgramFolder.
  void PinProgramFolder(const std::string& host_directory);
  bool InProgramFolder(std::string_view dos_name) const {
    return ProgramFolderRest(dos_name).has_value();
  }

 private:
  // A folder that a DOS name's folder parts were resolved to, held open for the later names in
  // it: they are not resolved again part by part while the folder stands where it stood.
  struct HeldFolder {
    std::string start;  // the host folder the lookup started from
    std::string parts;  // the DOS folder parts after it, each ended by a backslash
    std::string path;   // the host path they resolved to
    // The folder itself (O_PATH), whatever happens to its path.
    std::shared_ptr<const FolderDescriptor> folder;
    struct stat status {};  // the folder as last seen
    // Whether the folder had been still for longer than a tick when last seen: only then does
    // an unchanged state prove that nothing happened to it since.
    bool settled = false;
  };

  host::DosResult<ResolvedName> ResolveAfresh(std::string_view dos_name) const;
  // The held folder for these parts from `start`, checked by one call: still where it was
  // found, with `status` its state now; nullptr when none is held or it has gone.
  HeldFolder* FindHeld(const std::string& start, const std::string& parts,
                       struct stat& status) const;
  // Holds the folder that `parts` from `start` resolved to at `path`; false, and nothing held,
  // when it cannot be opened.
  bool Hold(const std::string& start, const std::string& parts, const std::string& path,
            struct stat& status) const;
  // The part of a name after the program folder's DOS form and its "\"; nothing when the name
  // does not lie in the folder.
  std::optional<std::string_view> ProgramFolderRest(std::string_view dos_name) const;

  dos::DriveTable drives_;
  std::string pinned_directory_;                // the program folder's host path
  std::string pinned_dos_;                      // its DOS form, with a "\" after it
  std::vector<std::string> pinned_components_;  // its parts, from the host root
  // Folders read for case-insensitive lookups; our own changes edit them. A folder of a million
  // names is kept by their hashes (4 MiB), so that a search in it reads it once.
  mutable DirectoryListings listings_{4, 512 << 10, true, 4 << 20};
  // The few folders that names were last resolved in, the most recently used first.
  mutable std::vector<HeldFolder> held_;
  // The last name resolved, for a search of it that comes at once; taken once, within a moment,
  // and dropped at any change of ours.
  struct LastResolved {
    std::string dos_name;
    host::DosResult<ResolvedName> result;
    std::chrono::steady_clock::time_point at;
  };
  mutable std::optional<LastResolved> last_;
};

}  // namespace orb::posix
