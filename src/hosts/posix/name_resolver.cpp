#include "hosts/posix/name_resolver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <utility>

#include "dos/failures.h"
#include "hosts/posix/errno_map.h"
#include "hosts/posix/posix_process.h"
#include "hosts/shared/name_rules.h"
#include "text/cp437.h"

namespace orb::posix {

bool IsHiddenHostName(std::string_view name) {
  return !name.empty() && name.front() == '.' && name != "." && name != "..";
}

namespace {

bool StatDirectory(const std::string& path, struct stat& status) {
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::optional<HostEntry> HostEntry::At(int directory_fd, const char* name) {
  struct stat status {};
  if (fstatat(directory_fd, name, &status, 0) != 0 &&
      fstatat(directory_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return From(status);
}

HostEntry HostEntry::From(const struct stat& status) {
  HostEntry entry;
  entry.directory = S_ISDIR(status.st_mode);
  entry.regular = S_ISREG(status.st_mode);
  entry.special = !entry.directory && !entry.regular && !S_ISLNK(status.st_mode);
  entry.read_only = (status.st_mode & S_IWUSR) == 0;
  entry.id = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return entry;
}

std::uint8_t HostEntry::Attributes(std::string_view name) const {
  std::uint8_t attributes = directory ? host::attr::kDirectory : host::attr::kArchive;
  if (read_only) attributes |= host::attr::kReadOnly;
  if (IsHiddenHostName(name)) attributes |= host::attr::kHidden;
  return attributes;
}

NameResolver::NameResolver(dos::DriveTable drives) : drives_(std::move(drives)) {}

NameResolver::~NameResolver() {
  ReleaseHeld();
}

namespace {

// Two questions about one name this close together are one look at its folder: a change made
// between them by another program is taken to have come just after both.
constexpr std::chrono::milliseconds kOneMoment{5};

}  // namespace

host::DosResult<ResolvedName> NameResolver::Resolve(std::string_view dos_name) const {
  const auto now = std::chrono::steady_clock::now();
  last_ = LastResolved{std::string(dos_name), ResolveAfresh(dos_name), now};
  return last_->result;
}

host::DosResult<ResolvedName> NameResolver::ResolveToSearch(std::string_view dos_name) const {
  if (last_ && last_->dos_name == dos_name &&
      std::chrono::steady_clock::now() - last_->at < kOneMoment) {
    host::DosResult<ResolvedName> result = std::move(last_->result);
    last_.reset();
    ForgetSystemError();
    return result;
  }
  return Resolve(dos_name);
}

host::DosResult<ResolvedName> NameResolver::ResolveAfresh(std::string_view dos_name) const {
  host::DosResult<ResolvedName> result;
  // Every call on a name starts here: an answer the system gave to an earlier call is not its.
  ForgetSystemError();
  // A name in the program folder is read after the folder's own DOS form, which may hold what no
  // DOS name may (a character DOS refuses, any length): only the rest is a DOS name.
  const std::optional<std::string_view> in_program_folder = ProgramFolderRest(dos_name);
  host::DosResult<dos::DosName> parsed = dos::ParseDosName(in_program_folder.value_or(dos_name));
  if (!parsed.ok()) {
    result.error = parsed.error;
    return result;
  }
  ResolvedName& resolved = result.value;
  resolved.name = std::move(parsed.value);
  if (in_program_folder) {
    resolved.directory = pinned_directory_;
  } else if (resolved.name.drive) {
    const std::optional<std::string>& directory = drives_.HostDirectory(*resolved.name.drive - 'A');
    if (!directory) {
      result.error = dos::PATH_NOT_FOUND;
      return result;
    }
    resolved.directory = *directory;
  } else if (resolved.name.rooted) {
    resolved.directory.assign(1, '/');  // GCC 12 at -O2 takes "/" for an overlong copy
  }
  std::size_t first = 0;  // the first component still to be looked up
  if (!in_program_folder && resolved.directory == "/" && !pinned_components_.empty() &&
      resolved.name.components.size() > pinned_components_.size() &&
      std::equal(pinned_components_.begin(), pinned_components_.end(),
                 resolved.name.components.begin(),
                 [](const std::string& pinned, const std::string& component) {
                   return dos::EqualsIgnoringCase(pinned, component);
                 })) {
    resolved.directory = pinned_directory_;
    first = pinned_components_.size();
  }
  // The stat of resolved.directory, taken once it is needed: for the case-insensitive lookup,
  // and to tell that the folder exists at all.
  struct stat status {};
  bool have_status = false;
  const auto directory_exists = [&] {
    if (!have_status) have_status = StatDirectory(HostDirectoryName(resolved.directory), status);
    return have_status;
  };
  const std::vector<std::string>& components = resolved.name.components;
  if (components.empty()) {
    if (!directory_exists()) {
      result.error = dos::PATH_NOT_FOUND;
      return result;
    }
    resolved.entry = HostEntry::Of(HostDirectoryName(resolved.directory));
    return result;
  }
  // The folder parts of a name resolved before are not looked up again: one fstat of the held
  // folder tells that it still stands where it was found, and gives the stat the lookup of the
  // last part needs. A relative name follows the current directory and is always looked up.
  const std::string start = resolved.directory;
  std::string parts;
  for (std::size_t i = first; i + 1 < components.size(); ++i) parts += components[i] + '\\';
  if (!start.empty()) {
    if (const HeldFolder* held = FindHeld(start, parts, status)) {
      resolved.directory = held->path;
      resolved.folder = held->folder;
      have_status = true;
      first = components.size() - 1;
    }
  }
  // A folder on the way is tried exactly with one stat, which also gives the stat the next
  // lookup needs; a path that resolves through the drive's folder proves it a folder.
  // Each component is looked for by its host name, its UTF-8 form. Compared ignoring a-z, that
  // form equals only host names that are the UTF-8 of a DOS name differing in a-z: a host name
  // without a code page 437 form is never found.
  for (std::size_t i = first; i + 1 < components.size(); ++i) {
    // DOS has no wildcards in directory names, even where a host folder is spelt that way.
    if (dos::HasWildcards(components[i])) {
      result.error = dos::PATH_NOT_FOUND;
      return result;
    }
    const std::string host_name = text::cp437::TextToUtf8(components[i]);
    std::string path = Join(resolved.directory, host_name);
    struct stat found_status {};
    bool found = stat(path.c_str(), &found_status) == 0;
    if (!found) {
      // An exact entry that stat cannot follow (a dangling link) still wins over other
      // spellings, and is no folder.
      struct stat link_status {};
      const std::optional<std::string> name =
          lstat(path.c_str(), &link_status) != 0 && directory_exists()
              ? listings_.Find(resolved.directory, DirectoryStamp::Of(status), host_name)
              : std::nullopt;
      if (name) {
        path = Join(resolved.directory, *name);
        found = stat(path.c_str(), &found_status) == 0;
      }
    }
    if (!found || !S_ISDIR(found_status.st_mode)) {
      result.error = dos::PATH_NOT_FOUND;
      return result;
    }
    resolved.directory = std::move(path);
    status = found_status;
    have_status = true;
  }
  if (!resolved.folder && !start.empty() && Hold(start, parts, resolved.directory, status)) {
    resolved.folder = held_.front().folder;
    have_status = true;
  }
  if (!directory_exists()) {
    result.error = dos::PATH_NOT_FOUND;
    return result;
  }
  const std::string last = text::cp437::TextToUtf8(components.back());
  resolved.stamp = DirectoryStamp::Of(status);
  std::optional<struct stat> exact_status;
  // The program's own files are no search: their folder is never watched.
  const std::optional<std::string> found =
      listings_.Find(resolved.directory, resolved.stamp, last, resolved.DirectoryFd(),
                     &exact_status, !in_program_folder);
  resolved.leaf = found.value_or(last);
  // What the listings asked of the host describes the entry, unless it is a link to follow.
  if (found && exact_status && *found == last && !S_ISLNK(exact_status->st_mode)) {
    resolved.entry = HostEntry::From(*exact_status);
  } else if (found) {
    const NameAt at = resolved.At();
    resolved.entry = HostEntry::At(at.folder, at.c_str());
  }
  return result;
}

namespace {

// A folder held this many at most: the nodelist folder, the archive folder, the program folder
// and one more.
constexpr std::size_t kHeldFolders = 4;

// Whether two states of a folder are one: any entry made, removed or renamed in it, and the
// folder itself renamed or removed, changes its stamp or its link count.
bool SameState(const struct stat& one, const struct stat& other) {
  return DirectoryStamp::Of(one) == DirectoryStamp::Of(other) && one.st_nlink == other.st_nlink;
}

}  // namespace

NameResolver::HeldFolder* NameResolver::FindHeld(const std::string& start, const std::string& parts,
                                                 struct stat& status) const {
  const auto held = std::find_if(held_.begin(), held_.end(), [&](const HeldFolder& folder) {
    return folder.start == start && folder.parts == parts;
  });
  if (held == held_.end()) return nullptr;
  // Taken before the look: a change after this moment gets a later time.
  timespec seen{};
  clock_gettime(CLOCK_REALTIME, &seen);
  // A settled folder in the state it was last seen in still stands where it was found. One that
  // changed may have been moved, and one seen within a tick of its last change may have been
  // moved since without a new time (its parent renamed, too): its path must still lead to it.
  struct stat now {};
  const bool unchanged =
      held->settled && fstat(held->folder->fd(), &now) == 0 && SameState(now, held->status);
  if (!unchanged && !(stat(held->path.c_str(), &now) == 0 && now.st_dev == held->status.st_dev &&
                      now.st_ino == held->status.st_ino)) {
    held_.erase(held);
    return nullptr;
  }
  held->status = now;
  held->settled = StillForATick(now.st_ctim, seen);
  status = now;
  std::rotate(held_.begin(), held, held + 1);
  return &held_.front();
}

bool NameResolver::Hold(const std::string& start, const std::string& parts, const std::string& path,
                        struct stat& status) const {
  const int fd = OpenRetrying(path, O_PATH | O_DIRECTORY);
  if (fd < 0) return false;
  timespec seen{};
  clock_gettime(CLOCK_REALTIME, &seen);
  struct stat now {};
  auto folder = std::make_shared<const FolderDescriptor>(fd);
  if (fstat(fd, &now) != 0) return false;
  HeldFolder held{start, parts, path, std::move(folder), now, StillForATick(now.st_ctim, seen)};
  if (held_.size() >= kHeldFolders) {
    held_.pop_back();
  }
  status = held.status;
  held_.insert(held_.begin(), std::move(held));
  return true;
}

void NameResolver::ReleaseHeld() const {
  held_.clear();
  last_.reset();
}

host::DosResult<ResolvedName> NameResolver::ResolveFile(std::string_view dos_name,
                                                        host::DosError wildcard_error) const {
  host::DosResult<ResolvedName> result = Resolve(dos_name);
  if (!result.ok()) return result;
  result.error = hosts::OneFileError(result.value.name, result.value.leaf.empty(), wildcard_error);
  return result;
}

DirectoryStamp NameResolver::Follow(const std::string& directory, const DirectoryStamp& before,
                                    std::string_view removed, std::string_view added) {
  last_.reset();
  struct stat status {};
  // A held folder is asked through its descriptor, and its state after our change becomes the
  // one it is known by: the change is no sign that it moved.
  const auto held = std::find_if(held_.begin(), held_.end(), [&](const HeldFolder& folder) {
    return folder.path == directory;
  });
  const bool known = held != held_.end() ? fstat(held->folder->fd(), &status) == 0
                                         : stat(HostDirectoryName(directory), &status) == 0;
  if (!known) {
    listings_.Forget();
    return {};
  }
  // Just changed, the folder is not still: until a tick has passed its path is checked too.
  if (held != held_.end()) {
    held->status = status;
    held->settled = false;
  }
  const DirectoryStamp after = DirectoryStamp::Of(status);
  listings_.Changed(before, after, removed, added);
  return after;
}

std::optional<std::string_view> NameResolver::ProgramFolderRest(std::string_view dos_name) const {
  if (pinned_directory_.empty()) return std::nullopt;
  return dos::NameInFolder(dos_name, pinned_dos_);
}

void NameResolver::PinProgramFolder(const std::string& host_directory) {
  last_.reset();
  pinned_components_.clear();
  pinned_directory_.clear();
  pinned_dos_.clear();
  if (!host_directory.starts_with('/')) return;
  // Compared in the DOS form that the program's own path reaches the system in.
  const std::string dos_directory = HostPathToDos(host_directory);
  std::size_t start = 1;
  while (start < dos_directory.size()) {
    std::size_t slash = dos_directory.find('\\', start);
    if (slash == std::string::npos) slash = dos_directory.size();
    if (slash > start) pinned_components_.push_back(dos_directory.substr(start, slash - start));
    start = slash + 1;
  }
  if (pinned_components_.empty()) return;
  pinned_directory_ = host_directory;
  pinned_dos_ = dos_directory + '\\';
}

}  // namespace orb::posix
