#include "host/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "dos/dos_names.h"
#include "host/posix/errno_map.h"
#include "host/posix/posix_process.h"
#include "text/cp437.h"

namespace orb::platform {

namespace {

constexpr DosError kBadFileNumber = 52;
constexpr DosError kFileNotFound = 53;
constexpr DosError kFileAlreadyOpen = 55;
constexpr DosError kDiskFull = 61;
constexpr DosError kBadFileName = 64;
constexpr DosError kAccessError = 75;
constexpr DosError kPathNotFound = 76;

// DOS gives handles 0-4 to its standard devices; a program's own files start at 5.
constexpr FileHandle kFirstHandle = 5;

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

// "" stands for the current directory in our paths; the host wants ".".
const char* HostDirectoryName(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

// A dot file is what a POSIX host hides; "." and ".." are the directory's own links.
bool IsHiddenHostName(std::string_view name) {
  return !name.empty() && name.front() == '.' && name != "." && name != "..";
}

// Hands each entry name of a directory to `visit`, in the host's order, without "." and "..";
// `visit` answers false to stop.
// A folder that fails to be read to its end is a failure: never taken for a shorter folder.
template <class Visit>
DosError ForEachEntry(const std::string& directory, Visit visit) {
  DIR* stream = opendir(HostDirectoryName(directory));
  if (stream == nullptr) return DosErrorFromErrno(errno, true);
  DosError error = kOk;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream);
    if (entry == nullptr) {
      if (errno != 0) error = DosErrorFromErrno(errno);
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && !visit(name)) break;
  }
  closedir(stream);
  return error;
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

// The folder part of a DOS name, separator or drive included ("D:\\SUB\\", "D:", "").
std::string_view DosDirectoryPart(std::string_view dos_name) {
  const std::size_t separator = dos_name.find_last_of("\\/");
  if (separator != std::string_view::npos) return dos_name.substr(0, separator + 1);
  if (dos_name.size() >= 2 && dos_name[1] == ':') return dos_name.substr(0, 2);
  return {};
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

// The process that made a temporary file, read from its name (".orb-<pid>-<16 hex>.tmp");
// nothing for a name of any other form.
std::optional<pid_t> TemporaryOwner(std::string_view name) {
  constexpr std::string_view kPrefix = ".orb-";
  constexpr std::string_view kSuffix = ".tmp";
  constexpr std::size_t kRandomDigits = 16;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 9) return std::nullopt;
  const std::string_view random = name.substr(dash + 1);
  if (random.size() != kRandomDigits || !std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
      })) {
    return std::nullopt;
  }
  pid_t owner = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    owner = owner * 10 + (c - '0');
  }
  if (owner <= 0) return std::nullopt;
  return owner;
}

// The new file of a save takes the old one's mode, and its owner and group where this process
// may give them (root may; anyone may give a group of their own). A read-only file is never
// replaced, and its mode would make the new file one that could not be removed.
void TakeOverModeAndOwner(int fd, const std::string& replaced) {
  struct stat status {};
  if (stat(replaced.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  if ((status.st_mode & S_IWUSR) == 0) return;
  if (fchown(fd, status.st_uid, status.st_gid) != 0)
    fchown(fd, static_cast<uid_t>(-1), status.st_gid);
  fchmod(fd, status.st_mode & 0777);
}

bool StatDirectory(const std::string& path, struct stat& status) {
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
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
  static std::optional<Entry> Of(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 && lstat(path.c_str(), &status) != 0) return std::nullopt;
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

  std::string Path() const {
    if (leaf.empty()) return directory.empty() ? std::string(".") : directory;
    return Join(directory, leaf);
  }
};

PosixFiles::PosixFiles(DriveTable drives)
    : drives_(std::move(drives)), random_(std::random_device{}()) {}

PosixFiles::~PosixFiles() {
  for (const auto& [handle, file] : open_files_) close(file.fd);
  ReleaseEndingSignals();
}

void PosixFiles::HoldEndingSignals() {
  if (signals_held_) return;
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    sigaddset(&ending, signal_number);
  }
  signals_held_ = sigprocmask(SIG_BLOCK, &ending, &mask_before_hold_) == 0;
}

// A signal that came meanwhile acts now, once the file is whole and in place.
void PosixFiles::ReleaseEndingSignals() {
  if (!signals_held_) return;
  signals_held_ = false;
  sigprocmask(SIG_SETMASK, &mask_before_hold_, nullptr);
}

DosResult<PosixFiles::Resolved> PosixFiles::Resolve(std::string_view dos_name) const {
  DosResult<Resolved> result;
  DosResult<DosName> parsed = ParseDosName(dos_name);
  if (!parsed.ok()) {
    result.error = parsed.error;
    return result;
  }
  Resolved& resolved = result.value;
  resolved.name = std::move(parsed.value);
  if (resolved.name.drive) {
    const std::optional<std::string>& directory = drives_.HostDirectory(*resolved.name.drive - 'A');
    if (!directory) {
      result.error = kPathNotFound;
      return result;
    }
    resolved.directory = *directory;
  } else if (resolved.name.rooted) {
    resolved.directory = "/";
  }
  std::size_t first = 0;  // the first component still to be looked up
  if (resolved.directory == "/" && !pinned_components_.empty() &&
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
      result.error = kPathNotFound;
      return result;
    }
    resolved.entry = Entry::Of(HostDirectoryName(resolved.directory));
    return result;
  }
  // A folder on the way is tried exactly with one stat, which also gives the stat the next
  // lookup needs; a path that resolves through the drive's folder proves it a folder.
  // Each component is looked for by its host name, its UTF-8 form. Compared ignoring a-z, that
  // form equals only host names that are the UTF-8 of a DOS name differing in a-z: a host name
  // without a code page 437 form is never found.
  for (std::size_t i = first; i + 1 < components.size(); ++i) {
    // DOS has no wildcards in directory names, even where a host folder is spelt that way.
    if (HasWildcards(components[i])) {
      result.error = kPathNotFound;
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
      result.error = kPathNotFound;
      return result;
    }
    resolved.directory = std::move(path);
    status = found_status;
    have_status = true;
  }
  if (!directory_exists()) {
    result.error = kPathNotFound;
    return result;
  }
  const std::string last = cp437::TextToUtf8(components.back());
  const std::optional<std::string> found =
      listings_.Find(resolved.directory, DirectoryStamp::Of(status), last);
  resolved.leaf = found.value_or(last);
  if (found) resolved.entry = Entry::Of(resolved.Path());
  return result;
}

DosResult<PosixFiles::Resolved> PosixFiles::ResolveFile(std::string_view dos_name,
                                                        DosError wildcard_error) const {
  DosResult<Resolved> result = Resolve(dos_name);
  if (!result.ok()) return result;
  if (result.value.name.trailing_separator) {
    result.error = kPathNotFound;
  } else if (result.value.leaf.empty()) {
    result.error = kAccessError;  // a root: a directory, never a file
  } else if (HasWildcards(result.value.name.components.back())) {
    result.error = wildcard_error;
  }
  return result;
}

DosResult<FileHandle> PosixFiles::Open(const std::string& path, int flags) {
  // Without waiting: what has replaced the file since it was resolved may be a FIFO or a device.
  const int fd = OpenRetrying(path, flags | O_NONBLOCK);
  if ((flags & O_CREAT) != 0) listings_.Forget();
  if (fd < 0) {
    // The directory was found while resolving; when a new file cannot be made, it is gone.
    return {kNoHandle, DosErrorFromErrno(errno, (flags & O_CREAT) != 0)};
  }
  const DosResult<FileHandle> opened = Adopt(fd);
  if (opened.ok()) {
    const int status_flags = fcntl(fd, F_GETFL);
    if (status_flags >= 0) fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK);
  }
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
    return {kNoHandle, kAccessError};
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
  const DosResult<Resolved> resolved = ResolveFile(dos_name, kFileNotFound);
  if (!resolved.ok()) return {kNoHandle, resolved.error};
  if (!resolved.value.entry) return {kNoHandle, kFileNotFound};
  if (resolved.value.entry->special) return {kNoHandle, kAccessError};
  return Open(resolved.value.Path(), O_RDONLY);
}

DosResult<FileHandle> PosixFiles::OpenForWriting(std::string_view dos_name, int flags) {
  const DosResult<Resolved> resolved = ResolveFile(dos_name, kBadFileName);
  if (!resolved.ok()) return {kNoHandle, resolved.error};
  const std::optional<Entry>& entry = resolved.value.entry;
  if (entry && (entry->directory || entry->read_only || entry->special)) {
    return {kNoHandle, kAccessError};
  }
  return Open(resolved.value.Path(), flags | O_CREAT);
}

DosResult<FileHandle> PosixFiles::Create(std::string_view dos_name) {
  return OpenForWriting(dos_name, O_RDWR | O_TRUNC);
}

DosResult<FileHandle> PosixFiles::OpenAppend(std::string_view dos_name) {
  return OpenForWriting(dos_name, O_WRONLY | O_APPEND);
}

// The program's own temporary files in the folder whose process has ended: left by a run or a
// save that was killed. Only regular files of our own name form go; a folder that cannot be
// read to its end loses none.
void PosixFiles::RemoveStaleTemporaries(const std::string& directory) {
  std::vector<std::string> stale;
  const DosError listed = ForEachEntry(directory, [&](std::string_view name) {
    const std::optional<pid_t> owner = TemporaryOwner(name);
    if (owner && *owner != getpid() && kill(*owner, 0) != 0 && errno == ESRCH) {
      stale.emplace_back(name);
    }
    return true;
  });
  if (listed != kOk) return;
  for (const std::string& name : stale) {
    const std::string path = Join(directory, name);
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) unlink(path.c_str());
  }
  if (!stale.empty()) listings_.Forget();
}

DosResult<FileHandle> PosixFiles::CreateTemporary(std::string_view dos_target,
                                                  std::string& dos_name) {
  const DosResult<Resolved> resolved = ResolveFile(dos_target, kBadFileName);
  if (!resolved.ok()) return {kNoHandle, resolved.error};
  // Beside the file that a symbolic link names, so that the rename replaces that file on its own
  // disk and the link stays a link.
  const std::string replaced = FinalPath(resolved.value.Path());
  const std::string directory =
      replaced == resolved.value.Path() ? resolved.value.directory : ParentOf(replaced);
  RemoveStaleTemporaries(directory);
  HoldEndingSignals();
  // A name already taken is simply drawn again; O_EXCL makes the check and the creation one step.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char leaf[48];
    std::snprintf(leaf, sizeof leaf, ".orb-%ld-%016llx.tmp", static_cast<long>(getpid()),
                  static_cast<unsigned long long>(random_()));
    const std::string path = Join(directory, leaf);
    const int fd = OpenRetrying(path, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      const int error_number = errno;
      ReleaseEndingSignals();
      return {kNoHandle, DosErrorFromErrno(error_number, true)};
    }
    listings_.Forget();
    DosResult<FileHandle> opened = Adopt(fd);
    if (!opened.ok()) {
      unlink(path.c_str());
      ReleaseEndingSignals();
      return opened;
    }
    TakeOverModeAndOwner(fd, replaced);
    const FileId id = open_files_.at(opened.value).id;
    temporaries_.insert(id);
    dos_name.assign(DosDirectoryPart(dos_target));
    dos_name += leaf;
    temporary_paths_[dos_name] = {path, id};
    return opened;
  }
  ReleaseEndingSignals();
  return {kNoHandle, kAccessError};
}

DosResult<std::size_t> PosixFiles::Read(FileHandle file, std::span<char> buffer) {
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return {0, kBadFileNumber};
  ssize_t count;
  do {
    count = read(open_file->second.fd, buffer.data(), buffer.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) return {0, DosErrorFromErrno(errno)};
  return {static_cast<std::size_t>(count), kOk};
}

DosError PosixFiles::Write(FileHandle file, std::string_view bytes) {
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return kBadFileNumber;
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
    const DosError error = count < 0 ? DosErrorFromErrno(errno) : kDiskFull;
    if (done > 0) TakeBack(fd, start, done);
    return error;
  }
  return kOk;
}

DosError PosixFiles::Commit(FileHandle file) {
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return kBadFileNumber;
  int status;
  do {
    status = fsync(open_file->second.fd);
  } while (status != 0 && errno == EINTR);
  return status == 0 ? kOk : DosErrorFromErrno(errno);
}

DosError PosixFiles::Close(FileHandle file) {
  const auto open_file = open_files_.find(file);
  if (open_file == open_files_.end()) return kBadFileNumber;
  const int fd = open_file->second.fd;
  open_files_.erase(open_file);
  // Linux releases the descriptor even when close reports EINTR, so it is never retried.
  if (close(fd) != 0 && errno != EINTR) return DosErrorFromErrno(errno);
  return kOk;
}

DosError PosixFiles::DeleteEntry(const std::string& path, const Entry& entry) {
  if (entry.directory || entry.read_only || entry.special) return kAccessError;
  if (IsOpen(entry.id)) return kFileAlreadyOpen;
  if (unlink(path.c_str()) != 0) return DosErrorFromErrno(errno);
  listings_.Forget();
  if (ForgetTemporary(entry.id)) ReleaseEndingSignals();
  return kOk;
}

bool PosixFiles::ForgetTemporary(const FileId& id) {
  std::erase_if(temporary_paths_, [&](const auto& temporary) { return temporary.second.id == id; });
  return temporaries_.erase(id) > 0;
}

DosError PosixFiles::Delete(std::string_view dos_pattern) {
  const DosResult<Resolved> resolved = Resolve(dos_pattern);
  // A deletion in a directory that does not exist simply matches nothing.
  if (!resolved.ok()) return resolved.error == kPathNotFound ? kFileNotFound : resolved.error;
  const Resolved& target = resolved.value;
  if (target.name.trailing_separator || target.leaf.empty()) return kFileNotFound;
  const std::string& pattern = target.name.components.back();
  if (!HasWildcards(pattern)) {
    if (!target.entry) return kFileNotFound;
    if (IsHiddenHostName(target.leaf) && !temporaries_.contains(target.entry->id)) {
      return kFileNotFound;
    }
    return DeleteEntry(target.Path(), *target.entry);
  }
  const DosResult<std::vector<std::string>> names = ListMatching(target.directory, pattern);
  if (!names.ok()) return names.error == kPathNotFound ? kFileNotFound : names.error;
  bool matched = false;
  // Matches83 takes valid 8.3 names only, so dot files never take part.
  for (const std::string& name : names.value) {
    const std::string path = Join(target.directory, name);
    const std::optional<Entry> entry = Entry::Of(path);
    if (!entry || !entry->regular) continue;
    matched = true;
    // DOS stops at the first file it may not delete; the ones before it are gone already.
    if (const DosError error = DeleteEntry(path, *entry); error != kOk) return error;
  }
  return matched ? kOk : kFileNotFound;
}

DosError PosixFiles::Rename(std::string_view from, std::string_view to) {
  // A temporary file of ours is where it was made, which is beside the file it replaces.
  std::string source_path;
  FileId source_id;
  if (const auto temporary = temporary_paths_.find(std::string(from));
      temporary != temporary_paths_.end()) {
    source_path = temporary->second.path;
    source_id = temporary->second.id;
  } else {
    const DosResult<Resolved> source = ResolveFile(from, kFileNotFound);
    if (!source.ok()) return source.error;
    if (!source.value.entry) return kFileNotFound;
    source_path = source.value.Path();
    source_id = source.value.entry->id;
  }
  const DosResult<Resolved> target = ResolveFile(to, kBadFileName);
  if (!target.ok()) return target.error;
  const std::optional<Entry>& replaced = target.value.entry;
  if (replaced && (replaced->directory || replaced->read_only || replaced->special)) {
    return kAccessError;
  }
  // Through a symbolic link the file it names is replaced; the link stays.
  const std::string target_path = FinalPath(target.value.Path());
  if (rename(source_path.c_str(), target_path.c_str()) != 0) return DosErrorFromErrno(errno);
  listings_.Forget();
  // Under its new name the file is an ordinary one.
  const bool was_temporary = ForgetTemporary(source_id);
  SyncDirectory(target_path == target.value.Path() ? target.value.directory
                                                   : ParentOf(target_path));
  if (was_temporary) ReleaseEndingSignals();
  return kOk;
}

DosError PosixFiles::MakeDirectory(std::string_view dos_name) {
  const DosResult<Resolved> resolved = ResolveFile(dos_name, kBadFileName);
  if (!resolved.ok()) return resolved.error;
  if (resolved.value.entry) return kAccessError;
  if (mkdir(resolved.value.Path().c_str(), 0777) != 0) return DosErrorFromErrno(errno, true);
  listings_.Forget();
  return kOk;
}

DosResult<std::uint8_t> PosixFiles::FindFirst(std::string_view dos_pattern,
                                              std::uint8_t attributes) {
  const DosResult<Resolved> resolved = Resolve(dos_pattern);
  if (!resolved.ok()) return {0, resolved.error};
  const Resolved& target = resolved.value;
  if (target.name.trailing_separator) return {0, kPathNotFound};
  if (target.leaf.empty()) return {0, kFileNotFound};  // a root has no entry of its own
  const auto wanted = [attributes](std::uint8_t found) {
    if ((found & attr::kDirectory) && !(attributes & attr::kDirectory)) return false;
    if ((found & attr::kHidden) && !(attributes & attr::kHidden)) return false;
    return true;
  };
  const std::string& pattern = target.name.components.back();
  if (!HasWildcards(pattern)) {
    if (!target.entry || target.entry->special) return {0, kFileNotFound};
    const std::uint8_t found = target.entry->Attributes(target.leaf);
    if (!wanted(found)) return {0, kFileNotFound};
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
  return {0, kFileNotFound};
}

DosResult<std::vector<FoundFile>> PosixFiles::FindFiles(std::string_view dos_pattern) {
  DosResult<std::vector<FoundFile>> result;
  const DosResult<Resolved> resolved = Resolve(dos_pattern);
  if (!resolved.ok()) {
    if (resolved.error != kPathNotFound) result.error = resolved.error;
    return result;
  }
  const Resolved& target = resolved.value;
  if (target.name.trailing_separator || target.leaf.empty()) return result;
  const std::string& pattern = target.name.components.back();
  std::vector<std::string> names;
  if (HasWildcards(pattern)) {
    DosResult<std::vector<std::string>> matching = ListMatching(target.directory, pattern);
    if (!matching.ok()) {
      if (matching.error != kPathNotFound) result.error = matching.error;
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

void PosixFiles::PinProgramFolder(const std::string& host_directory) {
  pinned_components_.clear();
  pinned_directory_.clear();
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
  if (!pinned_components_.empty()) pinned_directory_ = host_directory;
}

// Delete knows the temporaries this object made, hidden as they are; one made beside the file
// that a link names is found where it was made.
DosError PosixFiles::RemoveTemporary(std::string_view dos_name) {
  DosError error = kFileNotFound;
  if (const auto temporary = temporary_paths_.find(std::string(dos_name));
      temporary != temporary_paths_.end()) {
    const std::string path = temporary->second.path;
    const std::optional<Entry> entry = Entry::Of(path);
    if (entry && entry->id == temporary->second.id) error = DeleteEntry(path, *entry);
  } else {
    error = Delete(dos_name);
  }
  // Removed or not, the save is over; the program must not stay deaf to signals.
  ReleaseEndingSignals();
  return error;
}

}  // namespace orb::platform
