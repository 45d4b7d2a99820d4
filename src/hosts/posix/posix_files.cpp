#include "hosts/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "dos/dos_names.h"
#include "dos/failures.h"
#include "hosts/posix/errno_map.h"
#include "hosts/posix/host_folders.h"
#include "hosts/posix/posix_process.h"
#include "text/cp437.h"

namespace orb::platform {

namespace {

// DOS gives handles 0-4 to its standard devices; a program's own files start at 5.
constexpr FileHandle kFirstHandle = 5;

// A dot file is what a POSIX host hides; "." and ".." are the directory's own links.
bool IsHiddenHostName(std::string_view name) {
  return !name.empty() && name.front() == '.' && name != "." && name != "..";
}

// The entry names of a directory that match an 8.3 pattern, in byte order; only those are kept,
// however large the directory. A host name is matched in its code page 437 form; one that has
// none (not UTF-8, or a character without a symbol) matches no pattern.
DosResult<std::vector<std::string>> ListMatching(const std::string& directory,
                                                 std::string_view pattern) {
  DosResult<std::vector<std::string>> result;
  result.error = ForEachEntry(directory, [&](std::string_view name) {
    const std::optional<std::string> dos_name = cp437::TextFromUtf8(name);
    if (dos_name && Matches83(pattern, *dos_name)) result.value.emplace_back(name);
    return true;
  });
  std::sort(result.value.begin(), result.value.end());
  return result;
}

// The folder part of a host path: "" for a name in the current directory.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a path names at the end of its symbolic links; the path itself when it is no link,
// or a link that leads nowhere.
std::string FinalPath(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char* final_path = realpath(path.c_str(), nullptr);
  if (final_path == nullptr) return path;
  std::string result = final_path;
  std::free(final_path);
  return result;
}

bool StatDirectory(const std::string& path, struct stat& status) {
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The stamp of a folder now; one that cannot be taken matches no listing.
DirectoryStamp StampOf(const std::string& directory) {
  struct stat status {};
  if (stat(HostDirectoryName(directory), &status) != 0) return {};
  return DirectoryStamp::Of(status);
}

// The last part of a host path.
std::string LeafOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Makes a rename survive a crash; a host that cannot sync a directory loses nothing else.
void SyncDirectory(const std::string& directory) {
  const int fd = OpenRetrying(HostDirectoryName(directory), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A disk that fills up takes part of a write before it refuses the rest. That part goes again,
// so a log never keeps half a line; only when nobody has written behind it since, so that the
// line of another program appending to the same log is never cut.
void TakeBack(int fd, off_t start, std::size_t written) {
  struct stat status {};
  if (start < 0 || fstat(fd, &status) != 0) return;
  if (status.st_size != start + static_cast<off_t>(written)) return;
  if (ftruncate(fd, start) == 0) lseek(fd, start, SEEK_SET);
}

}  // namespace

struct PosixFiles::Entry {
  bool directory = false;
  bool regular = false;
  // A FIFO, a socket or a device: never a file of ours, and never opened, since an open of one
  // may wait for good.
  bool special = false;
  // DOS read-only: the owner-write bit is clear. Checked by us, since root writes anyway.
  bool read_only = false;
  FileId id;

  // Follows a symbolic link; a dangling one is described as the link itself.
  static std::optional<Entry> Of(const std::string& path) { return At(AT_FDCWD, path.c_str()); }
  // `name` in the folder `directory_fd` stands for, or a path when that is AT_FDCWD.
  static std::optional<Entry> At(int directory_fd, const char* name) {
    struct stat status {};
    if (fstatat(directory_fd, name, &status, 0) != 0 &&
        fstatat(directory_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return std::nullopt;
    }
    return From(status);
  }
  static Entry From(const struct stat& status) {
    Entry entry;
    entry.directory = S_ISDIR(status.st_mode);
    entry.regular = S_ISREG(status.st_mode);
    entry.special = !entry.directory && !entry.regular && !S_ISLNK(status.st_mode);
    entry.read_only = (status.st_mode & S_IWUSR) == 0;
    entry.id = {static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
    return entry;
  }

  std::uint8_t Attributes(std::string_view name) const {
    std::uint8_t attributes = directory ? attr::kDirectory : attr::kArchive;
    if (read_only) attributes |= attr::kReadOnly;
    if (IsHiddenHostName(name)) attributes |= attr::kHidden;
    return attributes;
  }
};

struct PosixFiles::Resolved {
  DosName name;
  std::string directory;       // host directory that holds the last component; "" is current
  std::string leaf;            // host name of the last component, found or as given; "" for none
  std::optional<Entry> entry;  // the last component's entry, when it exists
  DirectoryStamp stamp;        // of `directory`, when the last component was looked up
  int directory_fd = -1;       // `directory` held open, when it is

  std::string Path() const {
    if (leaf.empty()) return directory.empty() ? std::string(".") : directory;
    return Join(directory, leaf);
  }
};

PosixFiles::PosixFiles(DriveTable drives) : drives_(std::move(drives)) {}

PosixFiles::~PosixFiles() {
  for (const auto& [handle, file] : open_files_) close(file.fd);
  ReleaseHeld();
}

DosResult<PosixFiles::Resolved> PosixFiles::Resolve(std::string_view dos_name) const {
  DosResult<Resolved> result;
  // Every call on a name starts here: an answer the system gave to an earlier call is not its.
  ForgetSystemError();
  // A name in the program folder is read after the folder's own DOS form, which may hold what no
  // DOS name may (a character DOS refuses, any length): only the rest is a DOS name.
  const std::optional<std::string_view> in_program_folder = ProgramFolderRest(dos_name);
  DosResult<DosName> parsed = ParseDosName(in_program_folder.value_or(dos_name));
  if (!parsed.ok()) {
    result.error = parsed.error;
    return result;
  }
  Resolved& resolved = result.value;
  resolved.name = std::move(parsed.value);
  if (in_program_folder) {
    resolved.directory = pinned_directory_;
  } else if (resolved.name.drive) {
    const std::optional<std::string>& directory = drives_.HostDirectory(*resolved.name.drive - 'A');
    if (!directory) {
      result.error = PATH_NOT_FOUND;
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
                   return EqualsIgnoringCase(pinned, component);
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
      result.error = PATH_NOT_FOUND;
      return result;
    }
    resolved.entry = Entry::Of(HostDirectoryName(resolved.directory));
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
      resolved.directory_fd = held->fd;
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
    if (HasWildcards(components[i])) {
      result.error = PATH_NOT_FOUND;
      return result;
    }
    const std::string host_name = cp437::TextToUtf8(components[i]);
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
      result.error = PATH_NOT_FOUND;
      return result;
    }
    resolved.directory = std::move(path);
    status = found_status;
    have_status = true;
  }
  if (resolved.directory_fd < 0 && !start.empty() &&
      Hold(start, parts, resolved.directory, status)) {
    resolved.directory_fd = held_.front().fd;
    have_status = true;
  }
  if (!directory_exists()) {
    result.error = PATH_NOT_FOUND;
    return result;
  }
  const std::string last = cp437::TextToUtf8(components.back());
  resolved.stamp = DirectoryStamp::Of(status);
  std::optional<struct stat> exact_status;
  const std::optional<std::string> found = listings_.Find(resolved.directory, resolved.stamp, last,
                                                          resolved.directory_fd, &exact_status);
  resolved.leaf = found.value_or(last);
  // What the listings asked of the host describes the entry, unless it is a link to follow.
  if (found && exact_status && *found == last && !S_ISLNK(exact_status->st_mode)) {
    resolved.entry = Entry::From(*exact_status);
  } else if (found) {
    resolved.entry = resolved.directory_fd >= 0
                         ? Entry::At(resolved.directory_fd, resolved.leaf.c_str())
                         : Entry::Of(resolved.Path());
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

PosixFiles::HeldFolder* PosixFiles::FindHeld(const std::string& start, const std::string& parts,
                                             struct stat& status) const {
  const auto held = std::find_if(held_.begin(), held_.end(), [&](const HeldFolder& folder) {
    return folder.start == start && folder.parts == parts;
  });
  if (held == held_.end()) return nullptr;
  // Taken before the fstat: a change after this moment gets a later time.
  timespec seen{};
  clock_gettime(CLOCK_REALTIME, &seen);
  struct stat now {};
  bool standing = fstat(held->fd, &now) == 0 && now.st_nlink > 0;
  // A folder that changed in any way may have been moved, and one that was seen within a tick
  // of its last change may have been moved since without a new time: its path must still lead
  // to it.
  if (standing && (!held->settled || !SameState(now, held->status))) {
    struct stat at_path {};
    standing = stat(held->path.c_str(), &at_path) == 0 && at_path.st_dev == now.st_dev &&
               at_path.st_ino == now.st_ino;
  }
  if (!standing) {
    close(held->fd);
    held_.erase(held);
    return nullptr;
  }
  held->status = now;
  held->settled = StillForATick(now.st_ctim, seen);
  status = now;
  std::rotate(held_.begin(), held, held + 1);
  return &held_.front();
}

bool PosixFiles::Hold(const std::string& start, const std::string& parts, const std::string& path,
                      struct stat& status) const {
  const int fd = OpenRetrying(path, O_PATH | O_DIRECTORY);
  if (fd < 0) return false;
  timespec seen{};
  clock_gettime(CLOCK_REALTIME, &seen);
  struct stat now {};
  if (fstat(fd, &now) != 0) {
    close(fd);
    return false;
  }
  if (held_.size() >= kHeldFolders) {
    close(held_.back().fd);
    held_.pop_back();
  }
  held_.insert(held_.begin(),
               HeldFolder{start, parts, path, fd, now, StillForATick(now.st_ctim, seen)});
  status = now;
  return true;
}

void PosixFiles::ReleaseHeld() const {
  for (const HeldFolder& folder : held_) close(folder.fd);
  held_.clear();
}

DosResult<PosixFiles::Resolved> PosixFiles::ResolveFile(std::string_view dos_name,
                                                        DosError wildcard_error) const {
  DosResult<Resolved> result = Resolve(dos_name);
  if (!result.ok()) return result;
  if (result.value.name.trailing_separator) {
    result.error = PATH_NOT_FOUND;
  } else if (result.value.leaf.empty()) {
    result.error = PATH_FILE_ACCESS_ERROR;  // a root: a directory, never a file
  } else if (HasWildcards(result.value.name.components.back())) {
    result.error = wildcard_error;
  }
  return result;
}

DosResult<FileHandle> PosixFiles::Open(const std::string& path, int flags) {
  // Without waiting: what has replaced the file since it was resolved may be a FIFO or a device.
  const int fd = OpenRetrying(path, flags | O_NONBLOCK);
  if (fd < 0) {
    // The directory was found while resolving; when a new file cannot be made, it is gone.
    return {kNoHandle, DosErrorFromErrno(errno, (flags & O_CREAT) != 0)};
  }
  const DosResult<FileHandle> opened = Adopt(fd);
  // Of the flags F_SETFL sets, the file was opened with O_APPEND at most: one call drops
  // O_NONBLOCK and keeps the rest.
  if (opened.ok()) fcntl(fd, F_SETFL, flags & O_APPEND);
  return opened;
}

DosResult<FileHandle> PosixFiles::Adopt(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error_number = errno;
    close(fd);
    return {kNoHandle, DosErrorFromErrno(error_number)};
  }
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return {kNoHandle, PATH_FILE_ACCESS_ERROR};
  }
  FileHandle handle = kFirstHandle;
  while (open_files_.contains(handle)) ++handle;
  open_files_[handle] = {
      fd, {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)}};
  return {handle, kOk};
}

bool PosixFiles::IsOpen(const FileId& id) const {
  return std::any_of(open_files_.begin(), open_files_.end(),
                     [&](const auto& open_file) { return open_file.second.id == id; });
}

DosResult<FileHandle> PosixFiles::OpenRead(std::string_view dos_name) {
  const DosResult<Resolved> resolved = ResolveFile(dos_name, FILE_NOT_FOUND);
  if (!resolved.ok()) return {kNoHandle, resolved.error};
  if (!resolved.value.entry) return {kNoHandle, FILE_NOT_FOUND};
  if (resolved.value.entry->special) return {kNoHandle, PATH_FILE_ACCESS_ERROR};
  return Open(resolved.value.Path(), O_RDONLY);
}

DosResult<FileHandle> PosixFiles::OpenForWriting(std::string_view dos_name, int flags) {
  const DosResult<Resolved> resolved = ResolveFile(dos_name, BAD_FILE_NAME);
  if (!resolved.ok()) return {kNoHandle, resolved.error};
  const std::optional<Entry>& entry = resolved.value.entry;
  if (entry && (entry->directory || entry->read_only || entry->special)) {
    return {kNoHandle, PATH_FILE_ACCESS_ERROR};
  }
  const DosResult<FileHandle> opened = Open(resolved.value.Path(), flags | O_CREAT);
  if (!entry || entry->regular) {
    Follow(resolved.value.directory, resolved.value.stamp, "", resolved.value.leaf);
  } else {
    listings_.Forget();  // a dangling link: the file was made where it leads
  }
  return opened;
}

DosResult<FileHandle> PosixFiles::Create(std::string_view dos_name) {
  return OpenForWriting(dos_name, O_RDWR | O_TRUNC);
}

DosResult<FileHandle> PosixFiles::OpenAppend(std::string_view dos_name) {
  return OpenForWriting(dos_name, O_WRONLY | O_APPEND);
}

DosResult<FileHandle> PosixFiles::CreateTemporary(std::string_view dos_target,
                                                  std::string& dos_name) {
  const DosResult<Resolved> resolved = ResolveFile(dos_target, BAD_FILE_NAME);
  if (!resolved.ok()) return {kNoHandle, resolved.error};
  // Beside the file that a symbolic link names, so that the rename replaces that file on its own
  // disk and the link stays a link.
  const std::string replaced = FinalPath(resolved.value.Path());
  const std::string directory =
      replaced == resolved.value.Path() ? resolved.value.directory : ParentOf(replaced);
  if (TemporaryFiles::RemoveStale(directory)) listings_.Forget();
  const DirectoryStamp before = StampOf(directory);
  ending_signals_.Hold();
  std::string path;
  std::string leaf;
  const int fd = temporaries_.Make(directory, path, leaf);
  if (fd < 0) {
    const int error_number = errno;
    ending_signals_.Release();
    // Every name drawn was taken.
    if (error_number == EEXIST) return {kNoHandle, PATH_FILE_ACCESS_ERROR};
    return {kNoHandle, DosErrorFromErrno(error_number, true)};
  }
  Follow(directory, before, "", leaf);
  DosResult<FileHandle> opened = Adopt(fd);
  if (!opened.ok()) {
    listings_.Forget();
    unlink(path.c_str());
    ending_signals_.Release();
    return opened;
  }
  TemporaryFiles::TakeOverModeAndOwner(fd, replaced);
  dos_name = TemporaryFiles::DosName(dos_target, leaf);
  temporaries_.Add(dos_name, path, open_files_.at(opened.value).id);
  return opened;
}

DosResult<std::size_t> PosixFiles::Read(FileHandle file, std::span<char> buffer) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return {0, BAD_FILE_NUMBER};
  ssize_t count;
  do {
    count = read(open_file->second.fd, buffer.data(), buffer.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) return {0, DosErrorFromErrno(errno)};
  return {static_cast<std::size_t>(count), kOk};
}

DosError PosixFiles::Write(FileHandle file, std::string_view bytes) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return BAD_FILE_NUMBER;
  const int fd = open_file->second.fd;
  std::size_t done = 0;
  off_t start = 0;  // where the first byte went
  while (done < bytes.size()) {
    const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count > 0) {
      if (done == 0) start = lseek(fd, 0, SEEK_CUR) - count;
      done += static_cast<std::size_t>(count);
      continue;
    }
    // A count of 0 is the host taking nothing and saying nothing: no room.
    const DosError error = count < 0 ? DosErrorFromErrno(errno) : DISK_FULL;
    if (done > 0) TakeBack(fd, start, done);
    return error;
  }
  return kOk;
}

DosError PosixFiles::Commit(FileHandle file) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return BAD_FILE_NUMBER;
  int status;
  do {
    status = fsync(open_file->second.fd);
  } while (status != 0 && errno == EINTR);
  return status == 0 ? kOk : DosErrorFromErrno(errno);
}

DosError PosixFiles::Close(FileHandle file) {
  ForgetSystemError();
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return BAD_FILE_NUMBER;
  const int fd = open_file->second.fd;
  open_files_.erase(open_file);
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  if (close(fd) != 0 && errno != EINTR) return DosErrorFromErrno(errno);
  return kOk;
}

DosError PosixFiles::DeleteEntry(const std::string& directory, const std::string& name,
                                 const Entry& entry, DirectoryStamp& stamp) {
  if (entry.directory || entry.read_only || entry.special) return PATH_FILE_ACCESS_ERROR;
  if (IsOpen(entry.id)) return FILE_ALREADY_OPEN;
  if (unlink(Join(directory, name).c_str()) != 0) return DosErrorFromErrno(errno);
  stamp = Follow(directory, stamp, name, "");
  if (temporaries_.Forget(entry.id)) ending_signals_.Release();
  return kOk;
}

DirectoryStamp PosixFiles::Follow(const std::string& directory, const DirectoryStamp& before,
                                  std::string_view removed, std::string_view added) {
  struct stat status {};
  // A held folder is asked through its descriptor, and its state after our change becomes the
  // one it is known by: the change is no sign that it moved.
  const auto held = std::find_if(held_.begin(), held_.end(), [&](const HeldFolder& folder) {
    return folder.path == directory;
  });
  const bool known = held != held_.end() ? fstat(held->fd, &status) == 0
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

DosError PosixFiles::Delete(std::string_view dos_pattern) {
  const DosResult<Resolved> resolved = Resolve(dos_pattern);
  // A deletion in a directory that does not exist simply matches nothing.
  if (!resolved.ok()) return resolved.error == PATH_NOT_FOUND ? FILE_NOT_FOUND : resolved.error;
  const Resolved& target = resolved.value;
  if (target.name.trailing_separator || target.leaf.empty()) return FILE_NOT_FOUND;
  const std::string& pattern = target.name.components.back();
  if (!HasWildcards(pattern)) {
    if (!target.entry) return FILE_NOT_FOUND;
    if (IsHiddenHostName(target.leaf) && !temporaries_.Contains(target.entry->id)) {
      return FILE_NOT_FOUND;
    }
    DirectoryStamp stamp = target.stamp;
    return DeleteEntry(target.directory, target.leaf, *target.entry, stamp);
  }
  const DosResult<std::vector<std::string>> names = ListMatching(target.directory, pattern);
  if (!names.ok()) return names.error == PATH_NOT_FOUND ? FILE_NOT_FOUND : names.error;
  bool matched = false;
  DirectoryStamp stamp = target.stamp;
  // Matches83 takes valid 8.3 names only, so dot files never take part.
  for (const std::string& name : names.value) {
    const std::optional<Entry> entry = Entry::Of(Join(target.directory, name));
    if (!entry || !entry->regular) continue;
    matched = true;
    // DOS stops at the first file it may not delete; the ones before it are gone already.
    if (const DosError error = DeleteEntry(target.directory, name, *entry, stamp); error != kOk) {
      return error;
    }
  }
  return matched ? kOk : FILE_NOT_FOUND;
}

DosError PosixFiles::Rename(std::string_view from, std::string_view to) {
  // A temporary file of ours is where it was made, which is beside the file it replaces.
  std::string source_path;
  std::string source_directory;
  DirectoryStamp source_stamp;
  FileId source_id;
  if (const TemporaryFiles::Temporary* temporary = temporaries_.Find(from)) {
    source_path = temporary->path;
    source_directory = ParentOf(source_path);
    source_stamp = StampOf(source_directory);
    source_id = temporary->id;
  } else {
    const DosResult<Resolved> source = ResolveFile(from, FILE_NOT_FOUND);
    if (!source.ok()) return source.error;
    if (!source.value.entry) return FILE_NOT_FOUND;
    // A folder renamed takes the names under it along: none is held where it stood.
    if (source.value.entry->directory) ReleaseHeld();
    source_path = source.value.Path();
    source_directory = source.value.directory;
    source_stamp = source.value.stamp;
    source_id = source.value.entry->id;
  }
  const DosResult<Resolved> target = ResolveFile(to, BAD_FILE_NAME);
  if (!target.ok()) return target.error;
  const std::optional<Entry>& replaced = target.value.entry;
  if (replaced && (replaced->directory || replaced->read_only || replaced->special)) {
    return PATH_FILE_ACCESS_ERROR;
  }
  // Through a symbolic link the file it names is replaced; the link stays.
  const std::string target_path = FinalPath(target.value.Path());
  const bool through_link = target_path != target.value.Path();
  const std::string target_directory =
      through_link ? ParentOf(target_path) : target.value.directory;
  const DirectoryStamp target_stamp = through_link ? StampOf(target_directory) : target.value.stamp;
  if (rename(source_path.c_str(), target_path.c_str()) != 0) return DosErrorFromErrno(errno);
  if (source_stamp.device == target_stamp.device && source_stamp.inode == target_stamp.inode) {
    Follow(target_directory, target_stamp, LeafOf(source_path), LeafOf(target_path));
  } else {
    Follow(source_directory, source_stamp, LeafOf(source_path), "");
    Follow(target_directory, target_stamp, "", LeafOf(target_path));
  }
  // Under its new name the file is an ordinary one.
  const bool was_temporary = temporaries_.Forget(source_id);
  SyncDirectory(target_directory);
  if (was_temporary) ending_signals_.Release();
  return kOk;
}

DosError PosixFiles::MakeDirectory(std::string_view dos_name) {
  const DosResult<Resolved> resolved = ResolveFile(dos_name, BAD_FILE_NAME);
  if (!resolved.ok()) return resolved.error;
  if (resolved.value.entry) return PATH_FILE_ACCESS_ERROR;
  if (mkdir(resolved.value.Path().c_str(), 0777) != 0) return DosErrorFromErrno(errno, true);
  // The new folder may spell a name exactly that a held folder was found for ignoring case.
  ReleaseHeld();
  Follow(resolved.value.directory, resolved.value.stamp, "", resolved.value.leaf);
  return kOk;
}

DosResult<std::uint8_t> PosixFiles::FindFirst(std::string_view dos_pattern,
                                              std::uint8_t attributes) {
  const DosResult<Resolved> resolved = Resolve(dos_pattern);
  if (!resolved.ok()) return {0, resolved.error};
  const Resolved& target = resolved.value;
  if (target.name.trailing_separator) return {0, PATH_NOT_FOUND};
  if (target.leaf.empty()) return {0, FILE_NOT_FOUND};  // a root has no entry of its own
  const auto wanted = [attributes](std::uint8_t found) {
    if ((found & attr::kDirectory) && !(attributes & attr::kDirectory)) return false;
    if ((found & attr::kHidden) && !(attributes & attr::kHidden)) return false;
    return true;
  };
  const std::string& pattern = target.name.components.back();
  if (!HasWildcards(pattern)) {
    if (!target.entry || target.entry->special) return {0, FILE_NOT_FOUND};
    const std::uint8_t found = target.entry->Attributes(target.leaf);
    if (!wanted(found)) return {0, FILE_NOT_FOUND};
    return {found, kOk};
  }
  const DosResult<std::vector<std::string>> names = ListMatching(target.directory, pattern);
  if (!names.ok()) return {0, names.error};
  for (const std::string& name : names.value) {
    const std::optional<Entry> entry = Entry::Of(Join(target.directory, name));
    if (!entry || entry->special) continue;
    const std::uint8_t found = entry->Attributes(name);
    if (wanted(found)) return {found, kOk};
  }
  return {0, FILE_NOT_FOUND};
}

DosResult<std::vector<FoundFile>> PosixFiles::FindFiles(std::string_view dos_pattern) {
  DosResult<std::vector<FoundFile>> result;
  const DosResult<Resolved> resolved = Resolve(dos_pattern);
  if (!resolved.ok()) {
    if (resolved.error != PATH_NOT_FOUND) result.error = resolved.error;
    return result;
  }
  const Resolved& target = resolved.value;
  if (target.name.trailing_separator || target.leaf.empty()) return result;
  const std::string& pattern = target.name.components.back();
  std::vector<std::string> names;
  if (HasWildcards(pattern)) {
    DosResult<std::vector<std::string>> matching = ListMatching(target.directory, pattern);
    if (!matching.ok()) {
      if (matching.error != PATH_NOT_FOUND) result.error = matching.error;
      return result;
    }
    names = std::move(matching.value);
  } else if (target.entry) {
    names.push_back(target.leaf);
  }
  for (const std::string& name : names) {
    const std::optional<Entry> entry = Entry::Of(Join(target.directory, name));
    // The system sees the name in code page 437; one without that form it cannot name.
    const std::optional<std::string> dos_name = cp437::TextFromUtf8(name);
    if (!entry || !entry->regular || IsHiddenHostName(name) || !dos_name) continue;
    result.value.push_back({*dos_name, entry->Attributes(name)});
  }
  return result;
}

int PosixFiles::CurrentDrive() {
  return drives_.current_drive();
}

void PosixFiles::SelectDrive(int drive) {
  drives_.Select(drive);
}

DosResult<std::string> PosixFiles::HostPath(std::string_view dos_name) {
  const DosResult<Resolved> resolved = Resolve(dos_name);
  if (!resolved.ok()) return {{}, resolved.error};
  std::string path = resolved.value.Path();
  if (resolved.value.name.trailing_separator && path.back() != '/') path += '/';
  return {path, kOk};
}

std::optional<std::string_view> PosixFiles::ProgramFolderRest(std::string_view dos_name) const {
  if (pinned_directory_.empty()) return std::nullopt;
  return NameInFolder(dos_name, pinned_dos_);
}

FailedFile PosixFiles::DescribeFailure(std::string_view dos_name) {
  FailedFile failed;
  // The answer first: resolving the name is a call of its own.
  if (const int error_number = LastSystemError(); error_number != 0) {
    failed.answer = std::strerror(error_number);
  }
  const DosResult<std::string> path = HostPath(dos_name);
  if (!path.ok()) return failed;
  failed.host_path =
      path.value.starts_with('/') ? path.value : Join(CurrentHostDirectory(), path.value);
  return failed;
}

bool PosixFiles::InProgramFolder(std::string_view dos_name) {
  return ProgramFolderRest(dos_name).has_value();
}

void PosixFiles::PinProgramFolder(const std::string& host_directory) {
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

// Delete knows the temporaries this object made, hidden as they are; one made beside the file
// that a link names is found where it was made.
DosError PosixFiles::RemoveTemporary(std::string_view dos_name) {
  DosError error = FILE_NOT_FOUND;
  if (const TemporaryFiles::Temporary* temporary = temporaries_.Find(dos_name)) {
    const std::string path = temporary->path;
    const FileId id = temporary->id;
    const std::optional<Entry> entry = Entry::Of(path);
    DirectoryStamp stamp = StampOf(ParentOf(path));
    if (entry && entry->id == id) error = DeleteEntry(ParentOf(path), LeafOf(path), *entry, stamp);
  } else {
    error = Delete(dos_name);
  }
  // Removed or not, the save is over; the program must not stay deaf to signals.
  ending_signals_.Release();
  return error;
}

}  // namespace orb::platform
