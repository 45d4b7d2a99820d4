// Host names looked up ignoring case without reading a large folder at every lookup: the
// listings of a few folders, each reused only while its folder is unchanged.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/posix/folder_watches.h"

namespace orb::posix {

// What tells one state of a folder from another: any entry made, removed or renamed in it
// changes its modification time; inode and device tell a folder put in its place.
struct DirectoryStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  timespec modified{};
  timespec changed{};

  static DirectoryStamp Of(const struct stat& status);
  bool operator==(const DirectoryStamp& other) const;
};

// Whether a folder whose times were last set at `changed` had been still for longer than a
// tick at `now`: only then does any later change give it times of its own.
bool StillForATick(const timespec& changed, const timespec& now);

// The entry names of one folder, indexed by their spelling ignoring case (a-z only). A folder too
// large to keep by name is kept compact: the hash of each name ignoring case, which tells for
// certain that a folder holds no spelling of a name, and little more.
class Listing {
 public:
  // Reads the folder; nullopt when it cannot be read. Its names are kept while they take at most
  // `max_bytes`, and only their hashes beyond, while those take at most `max_compact_bytes`
  // (0: `max_bytes` too).
  static std::optional<Listing> Read(const std::string& directory,
                                     std::size_t max_bytes = static_cast<std::size_t>(-1),
                                     std::size_t max_compact_bytes = 0);
  // The same of the folder opened as `fd`, which it closes.
  static std::optional<Listing> ReadFrom(int fd, std::size_t max_bytes,
                                         std::size_t max_compact_bytes = 0);

  bool compact() const { return compact_; }
  // A compact listing larger than it may be: the folder was not read to its end, and the
  // listing tells nothing.
  bool overflowed() const { return overflowed_; }
  // Whether the folder may hold a name that equals `name` ignoring case: never wrong when it
  // says no.
  bool MayHold(std::string_view name) const;
  // The exact name when the folder holds it, else the first in byte order of the names that
  // equal it ignoring case. Nothing in a compact listing.
  std::optional<std::string_view> Find(std::string_view name) const;
  // Every name that equals `name` ignoring case, in byte order; none in a compact listing.
  std::vector<std::string_view> FindAll(std::string_view name) const;
  // Follow a change made to the folder: the exact name is added or taken out. False when the
  // listing would grow past what its index can hold.
  bool Add(std::string_view name);
  void Remove(std::string_view name);
  std::size_t Bytes() const {
    return names_.size() + slots_.size() * sizeof(slots_[0]) + hashes_.size() * sizeof(hashes_[0]);
  }

 private:
  std::string_view NameAt(std::uint32_t slot) const;
  // Puts the name at `offset` in names_ into the first free slot of its run.
  void Index(std::uint32_t offset);
  void Rebuild(std::size_t size);
  std::string names_;  // every name, each followed by a NUL; a removed one stays unindexed
  // Open addressing by the hash of the name ignoring case; 0 is an empty slot, kRemoved a slot
  // whose name was taken out (it keeps the run going), else 1 plus the offset in names_.
  std::vector<std::uint32_t> slots_;
  std::size_t used_ = 0;  // slots not empty, removed ones included
  bool compact_ = false;
  bool overflowed_ = false;
  // A compact listing: the hash ignoring case of each name, in order, once for each name.
  std::vector<std::uint32_t> hashes_;
};

class DirectoryListings {
 public:
  // Each listing kept costs at most `max_bytes` by name, and at most `max_compact_bytes` (0:
  // `max_bytes` too) compact; a folder whose compact listing is larger still is looked up by
  // trying the spellings of a name. With `watch_folders` false no folder is watched, as where
  // the host has no watch to give.
  explicit DirectoryListings(std::size_t directories = 4, std::size_t max_bytes = 512 << 10,
                             bool watch_folders = true, std::size_t max_compact_bytes = 0);

  // The host name of `name` in `directory` (a host path, "" for the current directory): the
  // exact name first, then the first in byte order that equals it ignoring case. `stamp` comes
  // from a stat of the folder made for this lookup, so a file that arrived since is seen.
  // `directory_fd`, when not -1, is a descriptor of the folder that names are asked of. When the
  // host was asked for the exact name and has it, its lstat goes to `exact_status`. With
  // `may_watch` false the folder is not watched, however recently it changed.
  std::optional<std::string> Find(const std::string& directory, const DirectoryStamp& stamp,
                                  std::string_view name, int directory_fd = -1,
                                  std::optional<struct stat>* exact_status = nullptr,
                                  bool may_watch = true);
  // This process changed a folder that stood at `before` and now stands at `after`: `removed`
  // went and `added` came ("" for none). Its listings follow the change when nothing else
  // changed the folder before it, and are dropped when something did.
  void Changed(const DirectoryStamp& before, const DirectoryStamp& after, std::string_view removed,
               std::string_view added);
  // Drops every listing; for a change of our own whose folder's stamp before it is not known.
  void Forget() { kept_.clear(); }
  // How many times a folder was read: the lookups that could not reuse a listing.
  std::size_t reads() const { return reads_; }

 private:
  // The first in byte order of the names that equal `name` ignoring case, the exact one not
  // there: found by trying its spellings, or by one read through the folder.
  std::optional<std::string> CaseVariant(const std::string& directory, std::string_view name);
  struct Kept {
    std::string directory;
    DirectoryStamp stamp;
    Listing listing;
    // Read while the folder had been still for longer than a tick, so that any later change
    // has a stamp of its own. A listing that followed our own change is not: another change in
    // the same tick would leave the stamp as it is, so a name it lacks is tried on the host.
    bool settled = true;
    // A folder read within a tick of its last change is watched from before the read, where the
    // host can: while nothing is reported of it, the listing is as good as a settled one.
    HeldWatch watch;
  };
  std::size_t directories_;
  std::size_t max_bytes_;
  std::size_t max_compact_bytes_;
  FolderWatches watches_;   // before the listings that hold its watches
  std::vector<Kept> kept_;  // the most recently used first
  // Each folder's stamp just after our own last change in it: a folder that still stands there
  // changed last by our hand, however recently.
  std::vector<DirectoryStamp> own_changes_;
  // Folders found too large to keep; their names are looked up by trying their spellings.
  std::vector<std::string> oversized_;
  std::size_t reads_ = 0;
};

}  // namespace orb::posix
