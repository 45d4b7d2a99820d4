#include "hosts/posix/directory_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "dos/dos_names.h"
#include "hosts/posix/host_folders.h"

namespace orb::posix {

namespace {

// A folder changed within this time of its listing may change again with the same modification
// time: timestamps advance in ticks, two seconds on FAT.
constexpr std::int64_t kSettleNanoseconds = 2'000'000'000;

char FoldChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// FNV-1a of the name with a-z folded, as EqualsIgnoringCase folds it.
std::uint32_t FoldedHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(FoldChar(c));
    hash *= 16777619u;
  }
  return hash;
}

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool IsOwnLink(std::string_view name) {
  return name == "." || name == "..";
}

// A slot whose name was taken out; no offset in a listing gets this far.
constexpr std::uint32_t kRemoved = std::numeric_limits<std::uint32_t>::max();

// At most half full, so that a miss ends after a few slots.
std::size_t SlotsFor(std::size_t names) {
  std::size_t size = 8;
  while (size < names * 2) size *= 2;
  return size;
}

// Sorts hashes by three passes of their digits, 11, 11 and 10 bits, lowest first: a large
// folder's hashes take a few passes over them, where a comparison sort takes many.
void SortHashes(std::vector<std::uint32_t>& hashes) {
  std::vector<std::uint32_t> other(hashes.size());
  for (const unsigned shift : {0u, 11u, 22u}) {
    std::size_t starts[2049] = {};
    for (const std::uint32_t hash : hashes) ++starts[((hash >> shift) & 2047u) + 1];
    for (std::size_t digit = 1; digit < 2049; ++digit) starts[digit] += starts[digit - 1];
    for (const std::uint32_t hash : hashes) other[starts[(hash >> shift) & 2047u]++] = hash;
    hashes.swap(other);
  }
}

}  // namespace

bool StillForATick(const timespec& changed, const timespec& now) {
  return Nanoseconds(now) - Nanoseconds(changed) > kSettleNanoseconds;
}

DirectoryStamp DirectoryStamp::Of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::int64_t>(status.st_size), status.st_mtim, status.st_ctim};
}

bool DirectoryStamp::operator==(const DirectoryStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         Nanoseconds(modified) == Nanoseconds(other.modified) &&
         Nanoseconds(changed) == Nanoseconds(other.changed);
}

std::optional<Listing> Listing::Read(const std::string& directory, std::size_t max_bytes,
                                     std::size_t max_compact_bytes) {
  const int fd = OpenFolder(directory, nullptr);
  if (fd < 0) return std::nullopt;
  return ReadFrom(fd, max_bytes, max_compact_bytes);
}

std::optional<Listing> Listing::ReadFrom(int fd, std::size_t max_bytes,
                                         std::size_t max_compact_bytes) {
  if (max_compact_bytes == 0) max_compact_bytes = max_bytes;
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    close(fd);
    return std::nullopt;
  }
  Listing listing;
  // The offset of each name in names_; in a compact listing, the hash of each name.
  std::vector<std::uint32_t> offsets;
  bool too_large = false;
  // A folder that fails to be read to its end gives no listing: never one short of entries.
  bool failed = false;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) {
      failed = errno != 0;
      break;
    }
    const std::string_view name = entry->d_name;
    if (IsOwnLink(name)) continue;
    if (listing.compact_) {
      // Past what even a compact listing may take: what is left is not read for nothing.
      if ((offsets.size() + 1) * sizeof(std::uint32_t) > max_compact_bytes) {
        listing.overflowed_ = true;
        break;
      }
      offsets.push_back(FoldedHash(name));
      continue;
    }
    if (listing.names_.size() + name.size() + 1 >= kRemoved) {
      too_large = true;
      break;
    }
    offsets.push_back(static_cast<std::uint32_t>(listing.names_.size()));
    listing.names_.append(name);
    listing.names_.push_back('\0');
    // Its index takes at least two slots a name.
    if (listing.names_.size() + offsets.size() * 2 * sizeof(std::uint32_t) > max_bytes) {
      for (std::uint32_t& offset : offsets) offset = FoldedHash(listing.NameAt(offset + 1));
      std::string().swap(listing.names_);
      listing.compact_ = true;
      // Room for every hash it may take, made once: only the part written to takes memory, and
      // no growth holds two copies of them.
      if (max_compact_bytes != static_cast<std::size_t>(-1)) {
        offsets.reserve(max_compact_bytes / sizeof(std::uint32_t));
      }
    }
  }
  closedir(stream);
  if (too_large || failed) return std::nullopt;
  if (listing.overflowed_) return listing;
  if (listing.compact_) {
    // A second copy for the passes of the digits only while it is small; a larger folder's
    // hashes are sorted where they are.
    if (offsets.size() * sizeof(std::uint32_t) <= max_bytes) {
      SortHashes(offsets);
    } else {
      std::sort(offsets.begin(), offsets.end());
    }
    listing.hashes_ = std::move(offsets);
    return listing;
  }
  listing.slots_.assign(SlotsFor(offsets.size()), 0);
  for (const std::uint32_t offset : offsets) listing.Index(offset);
  return listing;
}

bool Listing::MayHold(std::string_view name) const {
  if (overflowed_) return true;
  if (!compact_) return Find(name).has_value();
  return std::binary_search(hashes_.begin(), hashes_.end(), FoldedHash(name));
}

std::string_view Listing::NameAt(std::uint32_t slot) const {
  return std::string_view(names_.c_str() + (slot - 1));
}

void Listing::Index(std::uint32_t offset) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = FoldedHash(NameAt(offset + 1)) & mask;
  while (slots_[slot] != 0 && slots_[slot] != kRemoved) slot = (slot + 1) & mask;
  if (slots_[slot] == 0) ++used_;
  slots_[slot] = offset + 1;
}

void Listing::Rebuild(std::size_t size) {
  std::vector<std::uint32_t> offsets;
  for (const std::uint32_t slot : slots_) {
    if (slot != 0 && slot != kRemoved) offsets.push_back(slot - 1);
  }
  slots_.assign(size, 0);
  used_ = 0;
  for (const std::uint32_t offset : offsets) Index(offset);
}

bool Listing::Add(std::string_view name) {
  if (compact_) {
    // Once more for a name it holds already: a name too many only costs a look on the host.
    const std::uint32_t hash = FoldedHash(name);
    hashes_.insert(std::upper_bound(hashes_.begin(), hashes_.end(), hash), hash);
    return true;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = FoldedHash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    if (slots_[slot] != kRemoved && NameAt(slots_[slot]) == name) return true;
  }
  if (names_.size() + name.size() + 1 >= kRemoved) return false;
  const auto offset = static_cast<std::uint32_t>(names_.size());
  names_.append(name);
  names_.push_back('\0');
  if ((used_ + 1) * 2 > slots_.size()) Rebuild(SlotsFor(used_ + 1));
  Index(offset);
  return true;
}

void Listing::Remove(std::string_view name) {
  if (compact_) {
    // The name was in the folder, so its hash is here: one of those equal to it goes.
    const auto found = std::lower_bound(hashes_.begin(), hashes_.end(), FoldedHash(name));
    if (found != hashes_.end() && *found == FoldedHash(name)) hashes_.erase(found);
    return;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = FoldedHash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    if (slots_[slot] != kRemoved && NameAt(slots_[slot]) == name) {
      slots_[slot] = kRemoved;
      return;
    }
  }
}

std::vector<std::string_view> Listing::FindAll(std::string_view name) const {
  std::vector<std::string_view> found;
  if (compact_) return found;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = FoldedHash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    if (slots_[slot] == kRemoved) continue;
    const std::string_view candidate = NameAt(slots_[slot]);
    if (dos::EqualsIgnoringCase(candidate, name)) found.push_back(candidate);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string_view> Listing::Find(std::string_view name) const {
  std::optional<std::string_view> first;
  if (compact_) return first;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = FoldedHash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    if (slots_[slot] == kRemoved) continue;
    const std::string_view candidate = NameAt(slots_[slot]);
    if (!dos::EqualsIgnoringCase(candidate, name)) continue;
    if (candidate == name) return candidate;
    if (!first || candidate < *first) first = candidate;
  }
  return first;
}

DirectoryListings::DirectoryListings(std::size_t directories, std::size_t max_bytes,
                                     bool watch_folders, std::size_t max_compact_bytes)
    : directories_(directories),
      max_bytes_(max_bytes),
      max_compact_bytes_(max_compact_bytes == 0 ? max_bytes : max_compact_bytes),
      watches_(watch_folders) {}

namespace {

// A name with more letters than this has too many spellings to try one by one.
constexpr std::size_t kMostLettersTried = 12;

// The first in byte order of the existing names that equal `name` ignoring case, found by trying
// its spellings. Counting up with a set bit for a lower-case letter, first letter highest, goes
// through them in byte order, since "A"-"Z" come before "a"-"z".
std::optional<std::string> FindCaseVariant(const std::string& path_prefix, std::string_view name) {
  std::string path = path_prefix;
  path += name;
  const std::size_t start = path.size() - name.size();
  std::vector<std::size_t> letters;
  for (std::size_t i = start; i < path.size(); ++i) {
    if (dos::IsAsciiLetter(path[i])) letters.push_back(i);
  }
  for (unsigned long bits = 0; bits < (1ul << letters.size()); ++bits) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const bool lower = ((bits >> (letters.size() - 1 - i)) & 1u) != 0;
      const char upper = static_cast<char>(path[letters[i]] & ~0x20);
      path[letters[i]] = lower ? static_cast<char>(upper | 0x20) : upper;
    }
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0) return path.substr(start);
  }
  return std::nullopt;
}

// Whether `directory` holds an entry of exactly that name, a dangling link too, and its status
// (of the link, for a link); asked of the folder's descriptor when there is one.
bool Exists(const std::string& directory, int directory_fd, std::string_view name,
            struct stat& status) {
  if (directory_fd >= 0) {
    const std::string leaf(name);
    return fstatat(directory_fd, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  }
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return lstat(path.c_str(), &status) == 0;
}

// The first in byte order of the names in `directory` that equal `name` ignoring case, by one
// read through the folder that keeps nothing else.
std::optional<std::string> ScanFor(const std::string& directory, std::string_view name) {
  std::optional<std::string> first;
  const host::DosError error = ForEachEntry(directory, [&](std::string_view candidate) {
    if (dos::EqualsIgnoringCase(candidate, name) && (!first || candidate < *first)) {
      first = std::string(candidate);
    }
    return true;
  });
  // A folder that fails to be read to its end answers nothing, as no listing of it does.
  if (error != host::kOk) return std::nullopt;
  return first;
}

}  // namespace

std::optional<std::string> DirectoryListings::CaseVariant(const std::string& directory,
                                                          std::string_view name) {
  const auto letters =
      static_cast<std::size_t>(std::count_if(name.begin(), name.end(), dos::IsAsciiLetter));
  if (letters <= kMostLettersTried) {
    std::string prefix = directory;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    return FindCaseVariant(prefix, name);
  }
  ++reads_;
  return ScanFor(directory, name);
}

std::optional<std::string> DirectoryListings::Find(const std::string& directory,
                                                   const DirectoryStamp& stamp,
                                                   std::string_view name, int directory_fd,
                                                   std::optional<struct stat>* exact_status,
                                                   bool may_watch) {
  struct stat status {};
  const auto exists = [&] {
    if (!Exists(directory, directory_fd, name, status)) return false;
    if (exact_status != nullptr) *exact_status = status;
    return true;
  };
  // A folder's own links are in no listing; the host alone knows what "" stands for.
  if (!name.empty() && !IsOwnLink(name)) {
    auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& entry) {
      return entry.directory == directory && entry.stamp == stamp;
    });
    // Something was reported of a watched folder since it was read: it is read again.
    if (kept != kept_.end() && kept->watch && kept->watch.Changed()) {
      kept_.erase(kept);
      kept = kept_.end();
    }
    if (kept != kept_.end()) {
      std::rotate(kept_.begin(), kept, kept + 1);
      Kept& entry = kept_.front();
      // Unchanged up to a moment more than a tick after its last change, the folder will get
      // a stamp of its own at its next change: settled from now on, it needs no watch.
      if (entry.watch && StillForATick(entry.stamp.modified, watches_.checked_at())) {
        entry.settled = true;
        entry.watch.Reset();
      }
      // A settled folder, and a watched one that nothing was reported of, is as it was when
      // read, so the listing answers for the exact name too. Otherwise the exact name is asked
      // of the host first; a listing that still holds it when the host does not is out of date.
      const bool trusted = entry.settled || static_cast<bool>(entry.watch);
      if (!trusted && exists()) return std::string(name);
      if (!entry.listing.MayHold(name)) return std::nullopt;
      if (entry.listing.compact()) {
        // Some spelling of the name may be there: the exact one, then the others.
        if (trusted && exists()) return std::string(name);
        return CaseVariant(directory, name);
      }
      const std::optional<std::string_view> found = entry.listing.Find(name);
      if (trusted || *found != name) return std::string(*found);
    }
  }

  if (exists()) return std::string(name);

  // A folder too large to keep is not read again for every name: its spellings are tried.
  if (std::find(oversized_.begin(), oversized_.end(), directory) != oversized_.end()) {
    return CaseVariant(directory, name);
  }

  // Taken before the folder is read: a change after this moment gets a later time.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  ++reads_;
  const bool settled = StillForATick(stamp.modified, now);
  const int fd = OpenFolder(directory, nullptr);
  if (fd < 0) return std::nullopt;
  // A folder changed within the last tick is watched before it is read, when it is the folder
  // the stamp is of: what changes after the read is then reported.
  HeldWatch watch;
  if (!settled && may_watch && directories_ > 0) {
    struct stat read_status {};
    if (fstat(fd, &read_status) == 0 &&
        static_cast<std::uint64_t>(read_status.st_dev) == stamp.device &&
        static_cast<std::uint64_t>(read_status.st_ino) == stamp.inode) {
      watch = HeldWatch(watches_, watches_.Watch(fd));
    }
  }
  std::optional<Listing> listing = Listing::ReadFrom(fd, max_bytes_, max_compact_bytes_);
  if (!listing) return std::nullopt;
  std::optional<std::string> found;
  if (listing->compact()) {
    if (listing->MayHold(name)) found = CaseVariant(directory, name);
  } else if (const std::optional<std::string_view> name_found = listing->Find(name)) {
    found = std::string(*name_found);
  }
  // Trusted alone only when the folder had been still for longer than a tick before it was
  // read, or is watched: any later change then gets a time of its own, or is reported. One
  // changed last by ourselves is kept too, but asked for exact names.
  const bool ours =
      std::find(own_changes_.begin(), own_changes_.end(), stamp) != own_changes_.end();
  if (listing->overflowed()) {
    if (oversized_.size() >= directories_) oversized_.erase(oversized_.begin());
    oversized_.push_back(directory);
  } else if ((settled || ours || watch) && directories_ > 0) {
    std::erase_if(kept_, [&](const Kept& entry) { return entry.directory == directory; });
    if (kept_.size() >= directories_) kept_.pop_back();
    kept_.insert(kept_.begin(),
                 Kept{directory, stamp, std::move(*listing), settled, std::move(watch)});
  }
  return found;
}

void DirectoryListings::Changed(const DirectoryStamp& before, const DirectoryStamp& after,
                                std::string_view removed, std::string_view added) {
  // The stamp may stay as it was: a change within the tick of the one before it leaves the
  // folder's times alone, and a folder's size need not move. The listing follows all the same.
  std::erase_if(own_changes_, [&](const DirectoryStamp& own) {
    return own.device == after.device && own.inode == after.inode;
  });
  if (!own_changes_.empty() && own_changes_.size() >= directories_) {
    own_changes_.erase(own_changes_.begin());
  }
  own_changes_.push_back(after);
  // The same folder may be kept under more than one path: each of them follows.
  std::erase_if(kept_, [&](Kept& entry) {
    if (entry.stamp.device != after.device || entry.stamp.inode != after.inode) return false;
    // A watched listing follows it too, and is read again at the next lookup all the same: the
    // report of our own change may hide another's just before it.
    if (!(entry.stamp == before)) return true;
    if (!removed.empty()) entry.listing.Remove(removed);
    if (!added.empty() && !entry.listing.Add(added)) return true;
    if (entry.listing.Bytes() > (entry.listing.compact() ? max_compact_bytes_ : max_bytes_)) {
      return true;
    }
    entry.stamp = after;
    entry.settled = false;
    return false;
  });
}

}  // namespace orb::posix
